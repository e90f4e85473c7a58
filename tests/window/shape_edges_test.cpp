// The anti-aliased edge of filled shapes in a real window: the fringe fades
// to the shape's own colour, so no edge pixel is darker than both the shape
// and what lies around it (a dark hairline shows most on the light palettes).
#include <gtest/gtest.h>

#include <algorithm>

#include "support/router_frame.hpp"
#include "support/screen_window.hpp"

namespace tarnwick {
namespace {

app::Msg line(std::string id, std::string sender, std::string name, std::string text) {
    app::Msg m;
    m.id = std::move(id);
    m.sender_id = std::move(sender);
    m.sender_name = std::move(name);
    m.mine = m.sender_id == "db-1";
    m.text = std::move(text);
    m.day = "2024-03-05";
    m.time = "09:41";
    return m;
}

void prepare(app::App& s) {
    test::sign_in_ada(s);
    protocol::RoomInfo general;
    general.id = 1;
    general.name = "General";
    s.rooms.push_back(general);
    s.view = app::View::room_of(1);
    s.room_msgs.push_back(line("a", "db-2", "Brook Mendel", "Morning! The build is green again."));
    app::Msg reply = line("b", "db-2", "Brook Mendel", "And the notes are in.");
    reply.reply_to = protocol::ReplyRef{"a", "Brook Mendel", "Morning! The build is green again."};
    s.room_msgs.push_back(reply);
    s.room_msgs.push_back(line("c", "db-1", "Ada Lovelace", "Thanks, both of you."));
    s.jump_bottom = true;
}

int luminance(const std::array<int, 3>& c) { return c[0] + c[1] + c[2]; }

// The darkest pixel across a vertical edge at x, at height y, against the
// darker of the two sides 5 points away: how far it dips below both.
int dip_across(const test::Drawn& d, float x, float y) {
    const int outside = luminance(d.pixel(x - 5, y)), inside = luminance(d.pixel(x + 5, y));
    int darkest = std::min(outside, inside);
    for (float px = x - 3; px <= x + 3; px += 1) darkest = std::min(darkest, luminance(d.pixel(px, y)));
    return std::min(outside, inside) - darkest;
}

TEST(ShapeEdges, AFilledShapeHasNoDarkHairlineOnTheLightPalettes) {
    test::ScreenWindow win;
    ASSERT_TRUE(win.ready()) << win.error();
    for (const char* palette : {"light", "paper"}) {
        app::App s;
        prepare(s);
        const test::Drawn d = win.draw(s, {1180, 780, palette, 8, std::string("shape-edges-") + palette});
        const auto* bubble = d.find("Morning! The build is green again.", ui::kit::Role::Label);
        const auto* quote = d.find("Morning! The build is green again.", ui::kit::Role::Button);
        ASSERT_TRUE(bubble && quote) << palette;
        // Luminance is the sum of the three channels. A bubble casts a soft
        // shadow that darkens just outside its edge by about 20; a fringe of
        // transparent black dips it by well over 100. A quote casts none.
        struct Edge {
            const char* what;
            float x, y;
            int most;
        } edges[] = {
            {"others' bubble, left edge", bubble->rect.Min.x, bubble->rect.GetCenter().y, 40},
            {"quote, rounded right edge", quote->rect.Max.x, quote->rect.GetCenter().y, 6},
        };
        for (const Edge& e : edges) EXPECT_LE(dip_across(d, e.x, e.y), e.most) << palette << ": " << e.what;
    }
}

}  // namespace
}  // namespace tarnwick
