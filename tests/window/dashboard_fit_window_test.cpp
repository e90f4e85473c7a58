// The dashboard in a real window, looked at: a list that goes on below its
// edge shows a scroll bar that can be seen, a disabled primary button looks
// disabled, in every palette; the contact menu leaves the row above it
// usable; the empty Conversations card holds its empty state whole.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "support/palette_shots.hpp"
#include "support/real_input.hpp"
#include "support/rig.hpp"
#include "support/screenshot.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using ui::kit::id_of;

// Ada owns forty rooms; Brook has asked to be her contact and Cleo is one.
std::string seed() {
    // Rooms are joined by hand into a JSON array body: the comma goes before each entry but the
    // first, so i = 1 gives {"id": 1, "name": "Room number 01", ...} and i = 2 starts with ", ". A
    // trailing comma would make the seed invalid JSON.
    std::string rooms;
    for (int i = 1; i <= 40; ++i)
        rooms += fmt::format(R"({}{{"id": {}, "name": "Room number {:02}", "owner": "ada"}})", i > 1 ? ", " : "", i, i);
    // Literal braces are doubled because fmt reads single ones as placeholders; the one real
    // placeholder is the rooms array.
    return fmt::format(R"({{
  "accounts": [
    {{"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}},
    {{"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}},
    {{"id": 3, "name": "Cleo Park", "username": "cleo", "email": "cleo@example.test", "password": "secret-cleo"}}
  ],
  "rooms": [{}],
  "contacts": [
    {{"from": "brook", "to": "ada", "status": "pending"}},
    {{"from": "cleo", "to": "ada", "status": "accepted"}}
  ]
}})",
                       rooms);
}

using Rgb = std::array<int, 3>;

// The largest difference on a single channel, not a sum: (10, 20, 30) against (40, 25, 30) gives
// 30.
int distance(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}
// How far a colour is from grey: (90, 90, 90) gives 0, (200, 120, 40) gives 160. Brightness alone
// does not raise it, so one limit can serve light and dark palettes.
int chroma(const Rgb& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

std::string png(const std::string& name) { return test::screenshot_dir() + "/" + name + ".png"; }

// Strict comparisons, so two boxes that only share an edge do not count as overlapping.
bool overlap(const test::RigWidget& a, const test::RigWidget& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

class DashboardFit : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }
    // The row's id is derived from the user's number in the seed: 2 is Brook, 3 is Cleo. The ids
    // of a row's buttons are derived from it in turn, which tells Brook's Accept from a button in
    // another row.
    static unsigned row_of(std::int32_t user) { return id_of(id_of("contact-row"), "", user); }
    static std::optional<test::RigWidget> by_id(test::RigClient& c, unsigned id) {
        for (const auto& w : c.log())
            if (w.id == id) return w;
        return std::nullopt;
    }
    // Built before SetUp runs, so a failed start can only be reported there, through its error
    // text.
    test::RigWorld world{seed()};
};

TEST_F(DashboardFit, AListThatGoesOnShowsItsScrollBarInEveryPalette) {
    auto ada = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(ada);
    ASSERT_TRUE(ada->wait("Room number 01", 10s));
    for (const char* palette : test::k_palettes) {
        SCOPED_TRACE(palette);
        ASSERT_TRUE(ada->theme(palette));
        const std::string name = std::string("dashboard-rooms-scroll-bar-wide-") + palette;
        ASSERT_TRUE(ada->shot(name));
        // The rooms list's bar: the one beside the rooms.
        auto room = ada->widget("Room number 01");
        ASSERT_TRUE(room);
        std::optional<test::RigWidget> bar;
        // Another list may have a bar too, so the label is not enough: the bar must start right of
        // the room's left edge and less than 40 past its right edge.
        for (const auto& w : ada->log())
            if (w.label == "Scroll bar" && w.x0 > room->x0 && w.x0 - room->x1 < 40) bar = w;
        ASSERT_TRUE(bar) << "no scroll bar beside the rooms";
        const float y = (bar->y0 + bar->y1) * 0.5f;
        // Both pixels are taken at the same height, one in the middle of the bar and one 3 to its
        // left, from the picture just saved under this name.
        const auto handle = test::pixel_at(png(name), (bar->x0 + bar->x1) * 0.5f, y);
        const auto beside = test::pixel_at(png(name), bar->x0 - 3, y);
        ASSERT_TRUE(handle && beside);
        EXPECT_GE(distance(*handle, *beside), 50) << "the handle is hard to see against the list";
    }
    ASSERT_TRUE(ada->size(560, 460));
    ASSERT_TRUE(ada->click("Rooms"));
    EXPECT_TRUE(test::palette_shots(*ada, "dashboard-rooms-scroll-bar-narrow"));
}

TEST_F(DashboardFit, ADisabledPrimaryButtonLooksDisabledInEveryPalette) {
    auto ada = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(ada);
    ASSERT_TRUE(ada->click("Create Room"));
    ASSERT_TRUE(ada->wait_focus("new-room-name", 5s));
    // The disabled round must come first: the name field starts out empty, and typing a name is
    // what enables Create.
    for (const bool enabled : {false, true}) {
        if (enabled) {
            ASSERT_TRUE(ada->type("Attic"));
        }
        for (const char* palette : test::k_palettes) {
            SCOPED_TRACE(palette);
            ASSERT_TRUE(ada->theme(palette));
            const std::string name = fmt::format("dashboard-create-{}-wide-{}", enabled ? "enabled" : "disabled", palette);
            ASSERT_TRUE(ada->shot(name));
            auto create = ada->control("Create");
            ASSERT_TRUE(create);
            EXPECT_EQ(create->enabled, enabled);
            // Left of the label, inside the pill.
            const auto fill = test::pixel_at(png(name), create->x0 + 12, (create->y0 + create->y1) * 0.5f);
            ASSERT_TRUE(fill);
            if (enabled) {
                // The two limits leave a gap: a fill with a chroma of 50 fails in both states, so
                // a half-faded button passes as neither.
                EXPECT_GE(chroma(*fill), 60) << "the enabled button lost its accent";
            }
            else EXPECT_LE(chroma(*fill), 40) << "the disabled button still wears the accent";
        }
    }
    // Select all and delete empties the name again, so the narrow pictures show the disabled
    // button and not the one left enabled by the loop.
    ASSERT_TRUE(ada->press("A ctrl"));
    ASSERT_TRUE(ada->press("Backspace"));
    ASSERT_TRUE(ada->size(560, 460));
    EXPECT_TRUE(test::palette_shots(*ada, "dashboard-create-disabled-narrow"));
}

TEST_F(DashboardFit, TheContactMenuLeavesTheRequestAboveItUsable) {
    test::RealInput x(world.display);
    ASSERT_TRUE(x.ready()) << x.error();
    // Just high enough for Cleo's row at the card's bottom, no room under it.
    auto ada = world.signed_in("ada", "ada", "secret-ada", "560x530");
    ASSERT_TRUE(ada);
    ASSERT_TRUE(ada->click("Contacts"));
    ASSERT_TRUE(ada->wait("Cleo Park", 10s));
    const auto accept_id = id_of(row_of(2), "accept");
    auto accept = by_id(*ada, accept_id);
    auto more = by_id(*ada, id_of(row_of(3), "more"));
    ASSERT_TRUE(accept && more);
    // Unless the request stands above the contact, a menu opening upwards could not cover it and
    // the checks below would pass for nothing.
    ASSERT_LT(accept->y1, more->y0) << "the request is not above the contact";
    ASSERT_TRUE(ada->click_at(*more));
    ASSERT_TRUE(ada->wait("Set nickname", 5s));
    // Every entry is checked by itself: each must keep off the Accept button and end within the
    // window's height of 530.
    for (const char* entry : {"Send message", "Set nickname", "Remove contact"}) {
        auto e = ada->control(entry);
        ASSERT_TRUE(e) << entry;
        EXPECT_FALSE(overlap(*e, *accept)) << entry << " covers the request's Accept";
        EXPECT_LE(e->y1, 530) << entry << " is off the window";
    }
    EXPECT_TRUE(test::palette_shots(*ada, "dashboard-contact-menu-narrow"));
    // The Accept beside the open menu takes a real click.
    const unsigned long window = ada->xid();
    x.focus(window);
    // The button is looked up again, because its box was last read before the menu opened and the
    // palettes changed.
    x.click(window, *by_id(*ada, accept_id));
    // The service numbers the relations itself, so the id for the expected path is read from its
    // model by the sender, user 2, who is Brook.
    std::int32_t pending = 0;
    world.service->with_model([&](local_service::Model& m) {
        for (const auto& c : m.contacts)
            if (c.from == 2) pending = c.id;
    });
    ASSERT_TRUE(world.service->wait_request("POST", fmt::format("/contacts/{}/accept", pending), 10s))
        << "the menu took the click";

    ASSERT_TRUE(ada->size(1180, 780));
    ASSERT_TRUE(ada->wait("Cleo Park", 10s));
    // The larger window lays the cards out anew, so the button's old box no longer says where to
    // click.
    more = by_id(*ada, id_of(row_of(3), "more"));
    ASSERT_TRUE(more);
    ASSERT_TRUE(ada->click_at(*more));
    ASSERT_TRUE(ada->wait("Set nickname", 5s));
    EXPECT_TRUE(test::palette_shots(*ada, "dashboard-contact-menu-wide"));
}

TEST_F(DashboardFit, TheEmptyConversationsCardHoldsItsEmptyStateWhole) {
    auto ada = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(ada);
    const std::string hint = "Open a contact, or someone from a room, to start one.";
    ASSERT_TRUE(ada->wait(hint, 10s));
    auto card = ada->widget("dash-conversations-card");
    auto title = ada->widget("No conversations yet");
    auto text = ada->widget(hint);
    ASSERT_TRUE(card && title && text);
    EXPECT_GE(title->y0, card->y0);
    // Being inside the card is not enough: at least 20 must remain between the hint and the card's
    // lower edge.
    EXPECT_LE(text->y1, card->y1 - 20) << "the hint is cut at the card's edge";
    EXPECT_TRUE(test::sized_shots(*ada, "dashboard-empty-conversations"));
}

}  // namespace
}  // namespace tarnwick
