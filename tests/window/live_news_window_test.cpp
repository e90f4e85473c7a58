// Two real clients against the local service see what the other does as it
// happens: brook writes in Random while ada reads General, and ada's side
// list marks Random unread and moves it up (still after a restart, until
// she opens it); brook signs in and out and ada's contact dot follows;
// brook takes a new name and ada's lists and header show it; a declined
// call leaves its line in both sides' conversation. Then the sample world
// as `scripts/run` starts it: ada's dashboard with an unread room, a
// contact online and one offline, and the call line with brook
// (live-news-<what>-<palette>-<width>.png).
#include <gtest/gtest.h>
#include <unistd.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "support/rig.hpp"
#include "support/screenshot.hpp"
#include "theme/palette.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// General's latest line is newer than Random's, so Random starts below it.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"},
    {"id": 3, "name": "Cyrus Vance", "username": "cyrus", "password": "secret-cyrus"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "owner": "ada", "members": ["brook", "cyrus"], "created_at": "2026-12-01T09:00:00Z"},
    {"id": 2, "name": "Random", "owner": "brook", "members": ["ada"], "created_at": "2026-12-02T09:00:00Z"}
  ],
  "messages": [
    {"room": 2, "from": "brook", "id": "m-r1", "ts": "2026-12-20T08:00:00Z", "text": "Quiet in here"},
    {"room": 1, "from": "cyrus", "id": "m-g1", "ts": "2026-12-20T09:00:00Z", "text": "Morning, all"}
  ],
  "contacts": [{"from": "ada", "to": "brook", "status": "accepted"}]
})";

constexpr const char* k_palettes[] = {"midnight", "light", "graphite", "paper"};

// Polls the client's frames until `f` holds or the time is up.
bool until(test::RigClient& c, const std::function<bool()>& f, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        if (f()) return true;
        c.wait("~never~", 100ms);
    } while (std::chrono::steady_clock::now() < end);
    return f();
}

std::optional<test::RigWidget> by_id(const std::vector<test::RigWidget>& log, ui::kit::Id id) {
    for (const auto& w : log)
        if (w.id == id) return w;
    return std::nullopt;
}

ui::kit::Id side_row(int room) { return ui::kit::id_of(ui::kit::id_of("side-room-row"), "room", room); }
ui::kit::Id side_dot(int room) { return ui::kit::id_of(ui::kit::id_of("side-unread-dot"), "room", room); }
ui::kit::Id home_dot(int room) { return ui::kit::id_of(ui::kit::id_of("unread-dot"), "room", room); }
ui::kit::Id contact_row(int user) { return ui::kit::id_of(ui::kit::id_of("contact-row"), "", user); }

// How far a pixel is from a palette colour (the largest channel's difference).
int off(const std::array<int, 3>& px, theme::Rgba want) {
    const int d = std::max({std::abs(px[0] - want.r), std::abs(px[1] - want.g), std::abs(px[2] - want.b)});
    if (d > 40)
        ADD_FAILURE() << fmt::format("the pixel is {},{},{}; the palette's colour {},{},{}", px[0], px[1], px[2], want.r,
                                     want.g, want.b);
    return d;
}

// The colour at the centre of an unread dot or on a contact row's presence
// dot, on a fresh screenshot; nothing when the shot failed.
// A probe's file has a name of its own each time: the picture library keeps
// what it read under the file's name.
std::string probe(test::RigClient& c) {
    static int serial = 0;
    // The process's id too: tests of this file run side by side in one folder.
    const std::string name = fmt::format("live-news-probe-{}-{}", getpid(), ++serial);
    return c.shot(name) ? test::screenshot_dir() + "/" + name + ".png" : std::string();
}
std::optional<std::array<int, 3>> colour_at(test::RigClient& c, float x, float y) {
    const std::string shot = probe(c);
    if (shot.empty()) return std::nullopt;
    auto px = test::pixel_at(shot, x, y);
    std::filesystem::remove(shot);
    return px;
}
std::optional<std::array<int, 3>> presence_colour(test::RigClient& c, const test::RigWidget& row) {
    // The dot sits on the avatar's lower right corner (avatar 38 pt, 8 pt in).
    const float cy = (row.y0 + row.y1) * 0.5f;
    return colour_at(c, row.x0 + 46 - 4.5f, cy + 19 - 4.5f);
}

class LiveNewsWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }
    std::unique_ptr<test::RigClient> signed_in(const std::string& name) {
        auto c = world.signed_in(name, name, "secret-" + name);
        EXPECT_TRUE(c && c->theme("midnight"));
        return c;
    }
    bool say(test::RigClient& c, const std::string& text) {
        return c.click_id("composer-field") && c.type(text) && c.press("Enter");
    }
    test::RigWorld world{k_seed};
};

TEST_F(LiveNewsWindow, ALineInAnotherRoomMarksItUnreadAndMovesItUpUntilItIsOpenedAlsoAfterARestart) {
    {
        auto ada = signed_in("ada");
        ASSERT_TRUE(ada->open_room(1));
        ASSERT_TRUE(ada->wait("Morning, all", 15s));
        std::optional<test::RigWidget> general, random;
        ASSERT_TRUE(until(*ada, [&] {
            auto log = ada->log();
            general = by_id(log, side_row(1));
            random = by_id(log, side_row(2));
            return general && random;
        })) << "the side list does not show both rooms";
        EXPECT_GT(random->y0, general->y0) << "the quieter room starts below";
        EXPECT_FALSE(by_id(ada->log(), side_dot(2))) << "nothing is unread yet";

        auto brook = signed_in("brook");
        ASSERT_TRUE(brook->open_room(2));
        ASSERT_TRUE(brook->wait("Quiet in here", 15s));
        ASSERT_TRUE(say(*brook, "Lunch at noon?"));
        ASSERT_TRUE(brook->wait("Lunch at noon?", 10s));

        std::optional<test::RigWidget> dot;
        EXPECT_TRUE(until(*ada, [&] {
            auto log = ada->log();
            general = by_id(log, side_row(1));
            random = by_id(log, side_row(2));
            dot = by_id(log, side_dot(2));
            return dot && general && random && random->y0 < general->y0;
        })) << "Random is " << (dot ? "" : "not ") << "marked and "
            << (general && random && random->y0 < general->y0 ? "" : "not ") << "above General";
        ASSERT_TRUE(dot);
        auto px = colour_at(*ada, (dot->x0 + dot->x1) * 0.5f, (dot->y0 + dot->y1) * 0.5f);
        ASSERT_TRUE(px);
        EXPECT_LE(off(*px, theme::MIDNIGHT.accent_text), 40) << "the dot is not drawn where it is logged";
        EXPECT_TRUE(ada->widget("Morning, all")) << "ada stays in General";
        for (const char* palette : k_palettes) {
            ASSERT_TRUE(ada->theme(palette));
            ASSERT_TRUE(ada->shot(fmt::format("live-news-unread-side-{}-wide", palette)));
        }
        ASSERT_EQ(ada->quit(), 0);
    }
    // The mark is the service's: a restarted client shows it on the dashboard.
    {
        auto ada = world.client("ada");
        ASSERT_TRUE(ada->wait_screen("home", 20s));
        EXPECT_TRUE(until(*ada, [&] { return by_id(ada->log(), home_dot(2)).has_value(); }))
            << "the restarted client lost the mark";
        EXPECT_FALSE(by_id(ada->log(), home_dot(1)));
        ASSERT_TRUE(ada->open_room(2));
        ASSERT_TRUE(ada->wait("Lunch at noon?", 15s));
        ASSERT_EQ(ada->quit(), 0);
    }
    world.service->with_model([](local_service::Model& m) { EXPECT_FALSE(m.unread_rooms.count({1, 2})); });
    auto ada = world.client("ada");
    ASSERT_TRUE(ada->wait_screen("home", 20s));
    // The room list carries the mark with each room, so the row's first
    // drawing already shows whether the service still holds it.
    std::vector<test::RigWidget> log;
    ASSERT_TRUE(until(*ada, [&] {
        log = ada->log();
        return by_id(log, ui::kit::id_of(ui::kit::id_of("room-row"), "room", 2)).has_value();
    })) << "the dashboard does not list Random";
    EXPECT_FALSE(by_id(log, home_dot(2))) << "opening the room did not clear its mark for good";
}

TEST_F(LiveNewsWindow, AdasContactDotFollowsBrookSigningInAndOut) {
    auto ada = signed_in("ada");
    std::optional<test::RigWidget> row;
    ASSERT_TRUE(until(*ada, [&] { return (row = by_id(ada->log(), contact_row(2))).has_value(); }))
        << "the dashboard does not list brook as a contact";
    EXPECT_EQ(row->value, "");
    auto px = presence_colour(*ada, *row);
    ASSERT_TRUE(px);
    EXPECT_LE(off(*px, theme::MIDNIGHT.offline), 40) << "brook is not shown offline";

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto brook = world.client("brook-" + std::to_string(round));
        ASSERT_TRUE(brook->wait_screen("sign-in"));
        ASSERT_TRUE(brook->sign_in("brook", "secret-brook"));
        ASSERT_TRUE(brook->wait_screen("home"));
        EXPECT_TRUE(until(*ada, [&] {
            row = by_id(ada->log(), contact_row(2));
            return row && row->value == "Online";
        })) << "ada does not see brook come online";
        px = presence_colour(*ada, *row);
        ASSERT_TRUE(px);
        EXPECT_LE(off(*px, theme::MIDNIGHT.success), 40) << "the dot is not green";
        if (round == 1) {
            ASSERT_TRUE(ada->shot("live-news-contact-online-midnight-wide"));
        }

        ASSERT_EQ(brook->quit(), 0);
        EXPECT_TRUE(until(*ada, [&] {
            row = by_id(ada->log(), contact_row(2));
            return row && row->value.empty();
        })) << "ada does not see brook go offline";
        px = presence_colour(*ada, *row);
        ASSERT_TRUE(px);
        EXPECT_LE(off(*px, theme::MIDNIGHT.offline), 40) << "the dot is not the offline one";
    }
}

TEST_F(LiveNewsWindow, BrooksNewNameReachesAdasListsAndHeaderWithoutARestart) {
    auto ada = signed_in("ada");
    auto brook = signed_in("brook");
    ASSERT_TRUE(ada->wait("Brook Mendel"));
    ASSERT_TRUE(ada->open_pm("db-2"));
    ASSERT_TRUE(ada->wait_screen("conversation"));

    ASSERT_TRUE(brook->ok("open-settings"));
    ASSERT_TRUE(brook->wait_screen("settings"));
    ASSERT_TRUE(until(*brook, [&] {
        auto name = brook->widget_id("profile-name");
        return name && name->value == "Brook Mendel";
    }));
    ASSERT_TRUE(brook->click_id("profile-name"));
    ASSERT_TRUE(brook->press("A ctrl"));
    ASSERT_TRUE(brook->type("Brook Field"));
    ASSERT_TRUE(brook->click("Save"));
    ASSERT_TRUE(brook->wait("Profile saved!", 10s));

    // Every place ada shows him: the side list's row and the header.
    auto shown = [&](const std::string& name) {
        int n = 0;
        for (const auto& w : ada->log()) n += w.label == name;
        return n;
    };
    EXPECT_TRUE(until(*ada, [&] { return shown("Brook Field") >= 2 && shown("Brook Mendel") == 0; }))
        << "\"Brook Field\" " << shown("Brook Field") << " times, \"Brook Mendel\" " << shown("Brook Mendel");
    for (const char* palette : {"midnight", "light"}) {
        ASSERT_TRUE(ada->theme(palette));
        ASSERT_TRUE(ada->shot(fmt::format("live-news-renamed-conversation-{}-wide", palette)));
    }
    // And the dashboard's lists.
    ASSERT_TRUE(ada->click("back"));
    ASSERT_TRUE(ada->wait_screen("home"));
    EXPECT_TRUE(until(*ada, [&] {
        auto row = by_id(ada->log(), contact_row(2));
        return row && row->label == "Brook Field" && shown("Brook Mendel") == 0;
    })) << "the contact list keeps the old name";
    ASSERT_TRUE(ada->shot("live-news-renamed-home-light-wide"));
}

TEST_F(LiveNewsWindow, ADeclinedCallLeavesItsLineInBothConversations) {
    auto ada = signed_in("ada");
    auto brook = signed_in("brook");
    ASSERT_TRUE(ada->wait("Brook Mendel"));
    ASSERT_TRUE(ada->open_pm("db-2"));
    ASSERT_TRUE(ada->wait_screen("conversation"));
    ASSERT_TRUE(ada->ok("call db-2"));
    ASSERT_TRUE(brook->wait("Incoming voice call", 15s));
    ASSERT_TRUE(brook->click_id("incoming-call-decline"));
    ASSERT_TRUE(ada->wait("The call was declined.", 10s));
    ASSERT_TRUE(ada->wait_screen("conversation"));
    {
        // The notice floats over the conversation's list, centred on it
        // (as its day chip is), just above the list's bottom edge: not
        // beside the chip in the middle of the list.
        std::optional<test::RigWidget> notice, today, field;
        ASSERT_TRUE(until(*ada, [&] {
            notice = today = field = std::nullopt;
            for (const auto& w : ada->log()) {
                if (w.label == "The call was declined.") notice = w;
                if (w.label == "Today") today = w;
            }
            field = ada->widget_id("composer-field");
            return notice && today && field;
        })) << "the notice " << notice.has_value() << ", the day chip " << today.has_value() << ", the composer "
            << field.has_value();
        ASSERT_TRUE(ada->shot("declined-call-notice-wide"));
        EXPECT_NEAR((notice->x0 + notice->x1) * 0.5f, (today->x0 + today->x1) * 0.5f, 2) << "not centred on the list";
        EXPECT_LE(notice->y1, field->y0) << "the notice covers the composer";
        EXPECT_GE(notice->y1, field->y0 - 48) << "the notice stands in the middle of the list, " << field->y0 - notice->y1
                                              << " points above the composer";
    }
    ASSERT_TRUE(brook->open_pm("db-1"));
    ASSERT_TRUE(brook->wait_screen("conversation"));

    for (auto* c : {ada.get(), brook.get()}) {
        SCOPED_TRACE(c == ada.get() ? "ada" : "brook");
        // The line in the conversation, not the side list's preview of it.
        std::optional<test::RigWidget> line;
        ASSERT_TRUE(until(*c, [&] {
            line.reset();
            for (const auto& w : c->log())
                if (w.label == "Declined call" && w.role == "label" && w.x0 > 300) line = w;
            return line.has_value();
        })) << "no call line";
        // The phone icon at the pill's left is drawn in the palette's danger
        // red (a new row may take a frame or two to show).
        int red = 0;
        EXPECT_TRUE(until(*c, [&] {
            const std::string shot = probe(*c);
            red = 0;
            for (float y = line->y0; y < line->y1; ++y)
                for (const auto& px : test::row_at(shot, y, line->x0 + 12, line->x0 + 26))
                    red += px[0] > px[1] + 40 && px[0] > px[2] + 30;
            std::filesystem::remove(shot);
            return red > 10;
        })) << fmt::format("the call line's phone is not drawn in red ({} reddish pixels) in {},{} {},{}", red,
                           line->x0, line->y0, line->x1, line->y1);
        for (const char* palette : k_palettes) {
            ASSERT_TRUE(c->theme(palette));
            ASSERT_TRUE(c->shot(fmt::format("live-news-declined-{}-{}-wide", c == ada.get() ? "caller" : "callee",
                                            palette)));
        }
    }
}

// The shipped sample world: ada's dashboard shows Random unread, dara online
// and brook offline; her conversation with brook ends on a call's line.
TEST(SampleWorldNews, AdasDashboardShowsAnUnreadRoomAndBothPresenceDotsAndTheCallLine) {
    const std::string folder = std::string(TARNWICK_SOURCE_DIR) + "/tools/local-service/";
    std::ifstream in(folder + "seed.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string seed = text.str();
    const std::string relative = R"("path": "sample/)";
    for (auto at = seed.find(relative); at != std::string::npos; at = seed.find(relative, at + 1))
        seed.replace(at, relative.size(), R"("path": ")" + folder + "sample/");
    test::RigWorld world(seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    auto ada = world.signed_in("ada", "ada", "analytical-engine");
    ASSERT_TRUE(ada && ada->theme("midnight"));
    std::optional<test::RigWidget> dot, brook, dara;
    ASSERT_TRUE(until(*ada, [&] {
        auto log = ada->log();
        dot = by_id(log, home_dot(2));
        brook = by_id(log, contact_row(2));
        dara = by_id(log, contact_row(4));
        return dot && brook && dara;
    })) << "unread dot " << dot.has_value() << ", brook's row " << brook.has_value() << ", dara's row "
        << dara.has_value();
    EXPECT_EQ(dara->value, "Online");
    EXPECT_EQ(brook->value, "");
    auto px = colour_at(*ada, (dot->x0 + dot->x1) * 0.5f, (dot->y0 + dot->y1) * 0.5f);
    ASSERT_TRUE(px);
    EXPECT_LE(off(*px, theme::MIDNIGHT.accent_text), 40) << "the unread dot";
    px = presence_colour(*ada, *dara);
    ASSERT_TRUE(px);
    EXPECT_LE(off(*px, theme::MIDNIGHT.success), 40) << "dara's dot";
    px = presence_colour(*ada, *brook);
    ASSERT_TRUE(px);
    EXPECT_LE(off(*px, theme::MIDNIGHT.offline), 40) << "brook's dot";
    for (const char* palette : k_palettes) {
        ASSERT_TRUE(ada->theme(palette));
        ASSERT_TRUE(ada->shot(fmt::format("live-news-sample-dashboard-{}-wide", palette)));
    }
    ASSERT_TRUE(ada->size(560, 780));
    for (const char* tab : {"Rooms", "Contacts"}) {
        ASSERT_TRUE(ada->click(tab));
        for (const char* palette : k_palettes) {
            ASSERT_TRUE(ada->theme(palette));
            ASSERT_TRUE(ada->shot(fmt::format("live-news-sample-{}-{}-narrow", tab, palette)));
        }
    }
    ASSERT_TRUE(ada->size(1180, 780));
    ASSERT_TRUE(ada->open_pm("db-2"));
    ASSERT_TRUE(ada->wait("Voice call \xC2\xB7 3:27", 15s)) << "the seeded call line";
    for (const char* palette : {"midnight", "light"}) {
        ASSERT_TRUE(ada->theme(palette));
        ASSERT_TRUE(ada->shot(fmt::format("live-news-sample-call-line-{}-wide", palette)));
    }
}

}  // namespace
}  // namespace tarnwick
