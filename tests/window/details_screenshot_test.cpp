// The room details pane's sections, the options menu and the profile card
// in a dark and a light palette, as screenshots under the screenshot folder
// (details-<sections>-<palette>.png).
#include <gtest/gtest.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/app.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "support/router_frame.hpp"
#include "support/screenshot.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick {
namespace {

// Draws the room view from an app::App filled by hand, so the members, messages, pins and search
// hits in the pictures are exactly those written here. prepare() lays down the shared room state,
// using line() and member() for its rows. The test then switches on the sections each shot wants,
// runs frames through a RouterFrame in one shared shell window, and reads back both the pixels and
// the widget log. Two palettes times three shots give six images, each from a fresh state.
app::Msg line(std::string id, std::string sender, std::string name, std::string text) {
    app::Msg m;
    m.id = std::move(id);
    m.sender_id = std::move(sender);
    m.sender_name = std::move(name);
    // Reads the stored sender_id, because the sender parameter has been moved from by now. "db-1"
    // gives true, "db-2" gives false.
    m.mine = m.sender_id == "db-1";
    m.text = std::move(text);
    m.day = "2024-03-05";
    m.time = "09:41";
    return m;
}

protocol::MemberInfo member(std::int32_t id, std::string name, std::string username, bool online,
                            std::optional<std::string> role = {}) {
    protocol::MemberInfo m;
    m.id = id;
    m.name = std::move(name);
    m.username = std::move(username);
    m.online = online;
    m.role = std::move(role);
    return m;
}

// sign_in_ada comes first, since s.me is dereferenced on the very next line.
void prepare(app::App& s) {
    test::sign_in_ada(s);
    s.me->role = "admin";
    protocol::RoomInfo general;
    general.id = 1;
    general.name = "General";
    general.owner_id = 1;
    general.is_private = true;
    general.is_member = true;
    general.can_manage = true;
    s.rooms.push_back(general);
    s.view = app::View::room_of(1);
    s.members = {member(1, "Ada Lovelace", "ada", true), member(2, "Brook Mendel", "brook", true, "admin"),
                 member(3, "Cyrus Vance", "cyrus", false), member(4, "Dana Scully", "dana", false)};
    s.muted.insert("db-3");
    s.room_msgs = {line("a", "db-2", "Brook Mendel", "Deploy at noon, the build is green."),
                   line("b", "db-1", "Ada Lovelace", "Thanks \xF0\x9F\x8E\x89")};
    // The second pin, "c", has no text and is not among room_msgs, so the list also holds a pin
    // that cannot be looked up in the loaded messages. pinned_ids must name the same two ids.
    s.pinned = {s.room_msgs[0], line("c", "db-3", "Cyrus Vance", "")};
    s.pinned_ids = {"a", "c"};
    protocol::RoomFile plan;
    plan.id = 7;
    plan.filename = "release-plan.pdf";
    plan.mime = "application/pdf";
    plan.size = 182400;
    plan.uploader = "Brook Mendel";
    plan.created_at = "2024-03-05T09:00:00Z";
    s.room_files = {plan};
    s.history_query = "deploy";
    s.history_sent = "deploy";
    s.history_done = "deploy";
    s.history_hits = {s.room_msgs[0]};
}

TEST(DetailsScreenshots, EverySectionAndTheCardInADarkAndALightPalette) {
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    // The shell pointer is used throughout the rest of the test, so a failed open has to end it
    // here.
    ASSERT_TRUE(shell) << error;
    theme::apply();
    glfwSetWindowSize(shell->window(), 1400, 900);
    struct Shot {
        const char* name;
        bool members, files, pins, history, card;
    };
    const Shot shots[] = {{"members-files", true, true, false, false, false},
                          {"pins-history", false, false, true, true, false},
                          {"card", true, false, false, false, true}};
    for (std::uint8_t palette : {std::uint8_t{0}, std::uint8_t{1}}) {
        const char* names[] = {"midnight", "light"};
        for (const Shot& shot : shots) {
            // The palette is chosen before apply_visuals() runs, and the same number indexes
            // names: 0 is midnight, 1 is light.
            theme::ACTIVE = palette;
            theme::apply_visuals();
            app::App state;
            prepare(state);
            state.details_open = shot.members;
            state.show_files = shot.files;
            state.show_pins = shot.pins;
            state.show_history = shot.history;
            if (shot.card) {
                state.card = app::ProfileCard{};
                state.card->user_id = "db-2";
                state.card->name = "Brook Mendel";
                state.card->role = "admin";
                state.card->username = "brook";
                state.card->can_message = true;
                state.card->anchor = {1000, 200, 1034, 234};
                protocol::UserData present;
                present.id = "db-2";
                state.room_users = {present};
            }
            test::RouterFrame router(state, *shell);
            // Frames 0 to 8 are presented and the tenth is not, because a back buffer's contents
            // are undefined after a swap and the pixels are read next.
            for (int i = 0; i < 10; ++i) shell->frame(router, /*present=*/i < 9);
            int w = 0, h = 0;
            auto px = shell->read_pixels(w, h);
            const std::string name = std::string("details-") + shot.name + "-" + names[palette];
            EXPECT_TRUE(test::write_png(test::screenshot_dir() + "/" + name + ".png", px, w, h, error)) << error;
            // A blank or nearly flat picture fails here: 40 colours are too few, 41 pass.
            EXPECT_GT(test::distinct_colours(px), 40) << name;
            bool seen = false;
            for (const auto& e : ui::kit::widget_log()) {
                // The card is tested first because its shot also sets members. So "card" looks for
                // Kick, "members-files" for Invite people, and "pins-history" falls through to
                // Unpin.
                if (shot.card) seen |= e.label == "Kick";
                else if (shot.members) seen |= e.label == "Invite people";
                else seen |= e.label == "Unpin";
            }
            EXPECT_TRUE(seen) << name;
        }
    }
}

}  // namespace
}  // namespace tarnwick
