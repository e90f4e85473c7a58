// The dashboard, its dialogs and the side list in real windows against the
// local service, driven through the rig: two clients, what each user sees
// and what the service received.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "support/rig.hpp"
#include "support/screenshot.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Ada stands differently to each room: she owns the first, is a member of the second and is not in
// the third. Brook's message gives her a conversation, so his name and its text are there to be
// looked for.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "owner": "ada"},
    {"id": 2, "name": "Garden club", "owner": "brook", "members": ["ada"]},
    {"id": 3, "name": "Reading circle", "owner": "brook"}
  ],
  "private_messages": [
    {"from": "brook", "to": "ada", "id": "p-1", "ts": "2026-12-20T09:00:00Z", "text": "Tea at four?"}
  ]
})";

// Each test gets a fixture of its own, and so a fresh service with this seed; rooms made or joined
// in one test are not there in the next.
class Dashboard : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }

    std::unique_ptr<test::RigClient> signed_in(const std::string& name, const std::string& password,
                                               const std::string& size = "1180x780") {
        // The wait for General keeps a test from clicking on a dashboard that is still filling.
        // EXPECT is used because gtest's ASSERT can only return from a void function.
        auto c = world.signed_in(name, name, password, size);
        EXPECT_TRUE(c && c->wait("General"));
        return c;
    }

    // Counts join frames since the service started, refused ones included, by looking for the
    // quoted word in the raw text. The user is given as the service names it, "db-2" and not
    // "brook". The total never starts over, so callers compare it with a running sum.
    std::size_t joins_by(const std::string& user) {
        auto frames = world.service->frames();
        return static_cast<std::size_t>(std::count_if(frames.begin(), frames.end(), [&](const auto& f) {
            return f.user == user && f.text.find("\"JoinRoom\"") != std::string::npos;
        }));
    }

    test::RigWorld world{k_seed};
};

TEST_F(Dashboard, APrivateRoomWithAPasswordIsMadeFoundAndJoinedWithThePassword) {
    auto a = signed_in("ada", "secret-ada");
    ASSERT_TRUE(a->click("Create Room"));
    ASSERT_TRUE(a->wait_focus("new-room-name"));
    ASSERT_TRUE(a->type("Attic"));
    ASSERT_TRUE(a->click_id("new-room-password"));
    ASSERT_TRUE(a->type("stairs"));
    ASSERT_TRUE(a->click("Create"));
    auto made = world.service->wait_request("POST", "/create-room", 5s);
    ASSERT_TRUE(made);
    auto body = nlohmann::json::parse(made->body, nullptr, false);
    EXPECT_EQ(body.value("name", ""), "Attic");
    // The test ticks nothing to make the room private; giving it a password is enough.
    EXPECT_EQ(body.value("is_private", false), true);
    EXPECT_EQ(body.value("password", ""), "stairs");
    ASSERT_TRUE(a->wait_screen("conversation")) << "the new room opens";
    ASSERT_TRUE(a->wait("Attic")) << "the new room is in the creator's list";

    auto b = signed_in("brook", "secret-brook");
    ASSERT_TRUE(b->click_id("dash-room-search"));
    ASSERT_TRUE(b->type("Att"));
    ASSERT_TRUE(b->wait("Search results")) << "the search went out after the pause";
    ASSERT_TRUE(world.service->wait_request("GET", "/rooms/search", 5s));
    ASSERT_TRUE(b->click("Attic"));
    ASSERT_TRUE(b->wait("Private room"));
    ASSERT_TRUE(b->wait_focus("room-password-field"));
    ASSERT_TRUE(b->type("ladder"));
    ASSERT_TRUE(b->press("Enter"));
    // Refused, the prompt stays with the password, says why and keeps the
    // focus for another try.
    ASSERT_TRUE(b->wait("Wrong password."));
    ASSERT_TRUE(b->wait("Private room"));
    ASSERT_TRUE(b->wait_focus("room-password-field"));
    // The refused password is still in the field; without selecting it first, the typing would add
    // to "ladder" instead of replacing it.
    ASSERT_TRUE(b->press("A ctrl"));
    ASSERT_TRUE(b->type("stairs"));
    ASSERT_TRUE(b->click("Join"));
    ASSERT_TRUE(b->wait_screen("conversation"));
    // The new room's number is not known here, so being in a room at all is what is asked; later
    // the seeded room is asked for by its number, 3.
    ASSERT_TRUE(world.service->wait_connection([](const auto& c) { return c.user == "db-2" && c.room; }, 5s));
    // Two joins: the refused one with "ladder" and the accepted one with "stairs".
    EXPECT_EQ(joins_by("db-2"), 2u);

    // The open room's row in the side list: a click there joins nothing.
    ASSERT_TRUE(b->wait("Attic"));
    ASSERT_TRUE(b->click("Attic"));
    ASSERT_TRUE(b->click_id("side-room-search")) << "the search is shared with the dashboard";
    // One Backspace for each letter of "Att", which the shared search still holds. Only with the
    // search empty is Reading circle, which does not match it, listed again.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(b->press("Backspace"));
    ASSERT_TRUE(b->wait("Reading circle"));
    ASSERT_TRUE(b->click("Reading circle"));
    ASSERT_TRUE(world.service->wait_connection([](const auto& c) { return c.user == "db-2" && c.room == 3; }, 5s));
    // The two joins from before and one for Reading circle. Had the click on the open Attic sent
    // one as well, it would be four. Waiting for room 3 first gives such a join time to arrive.
    EXPECT_EQ(joins_by("db-2"), 3u) << "the selected row sent a second join";
    ASSERT_TRUE(b->theme("light"));
    EXPECT_TRUE(b->shot("side-list-rooms-light"));
}

TEST_F(Dashboard, TheCardsStandInOneTwoOrThreeColumnsByTheWindowsWidth) {
    auto a = signed_in("ada", "secret-ada");
    // The widths sit close to where the layout changes: 1180 still has two columns and 1181 has
    // three, while 700 and 760 stand on either side of the step from one to two.
    struct Case {
        int width;
        int columns;
    } cases[] = {{700, 1}, {760, 2}, {1180, 2}, {1181, 3}, {1400, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(a->size(c.width, 780));
        auto bar = a->widget_id("dash-topbar");
        auto conv = a->widget_id("dash-conversations-card");
        auto rooms = a->widget_id("dash-rooms-card");
        auto contacts = a->widget_id("dash-contacts-card");
        ASSERT_TRUE(bar);
        // The content stops growing at 1360 and keeps a margin inside that: at 700 the bar is 700
        // - 24 = 676 wide, at 1400 it is 1360 - 40 = 1320.
        const float content = std::min(static_cast<float>(c.width), 1360.f);
        EXPECT_NEAR(bar->x1 - bar->x0, content - (c.columns == 1 ? 24 : 40), 0.5f);
        EXPECT_NEAR((bar->x0 + bar->x1) / 2, c.width / 2.f, 1) << "the content is centred";
        // With one column only the conversations card is drawn and the others are reached by tabs,
        // of which "Chats" is one. The checks on how cards stand to each other need all three, so
        // this case ends here.
        if (c.columns == 1) {
            ASSERT_TRUE(conv);
            EXPECT_FALSE(rooms || contacts);
            EXPECT_TRUE(a->widget("Chats"));
            continue;
        }
        ASSERT_TRUE(conv && rooms && contacts);
        EXPECT_FALSE(a->widget("Chats"));
        EXPECT_LT(conv->x1, rooms->x0);
        if (c.columns == 2) {
            EXPECT_FLOAT_EQ(conv->x0, contacts->x0) << "Contacts under Conversations";
            EXPECT_LT(conv->y1, contacts->y0);
        } else {
            // With three columns Contacts moves from under Conversations to the right of Rooms,
            // level with Conversations at the top.
            EXPECT_LT(rooms->x1, contacts->x0);
            EXPECT_FLOAT_EQ(conv->y0, contacts->y0);
        }
    }
}

TEST_F(Dashboard, TheConnectionDotShowsTheTroubleUntilTheServiceIsBack) {
    auto a = signed_in("ada", "secret-ada");
    EXPECT_FALSE(a->widget_id("connection-dot")) << "no dot while connected";
    // The connection drops and the next way back in is slow to be refused.
    local_service::Scripted slow;
    slow.status = 503;
    slow.delay = 3s;
    // The slow refusal must be in place before the connections are dropped, or the client could be
    // back in before it applies. Its three seconds keep "Connecting…" up long enough to be seen.
    world.service->script_next("GET /ws", slow);
    for (const auto& c : world.service->connections()) world.service->drop(c.id);
    ASSERT_TRUE(a->wait("Connecting…", 30s));
    ASSERT_TRUE(a->wait("Reconnected!", 30s));
    EXPECT_FALSE(a->widget_id("connection-dot"));
}

TEST_F(Dashboard, SignOutLeavesNothingOfTheAccountOnScreen) {
    auto a = signed_in("ada", "secret-ada");
    // The conversation has to be on screen before signing out; otherwise its absence afterwards
    // would prove nothing.
    ASSERT_TRUE(a->wait("Brook Mendel"));
    ASSERT_TRUE(a->click("Account"));
    ASSERT_TRUE(a->wait("Profile & settings"));
    EXPECT_TRUE(a->widget("@ada"));
    ASSERT_TRUE(a->click("Sign out"));
    ASSERT_TRUE(a->wait_screen("sign-in"));
    for (const char* gone : {"General", "Brook Mendel", "Ada Lovelace", "@ada", "Tea at four?"})
        EXPECT_FALSE(a->widget(gone)) << gone;
}

TEST_F(Dashboard, AnAvatarWithAPhotoShowsThePicture) {
    // A magenta photo for Ada, served where the service keeps photos.
    const std::string path = world.dir.path.string() + "/photo.png";
    std::string error;
    // Four bytes a pixel, red, green, blue and alpha: 64 * 64 * 4 = 16384 in all.
    std::vector<unsigned char> magenta(64 * 64 * 4);
    for (std::size_t i = 0; i < magenta.size(); i += 4) {
        magenta[i] = 255;
        magenta[i + 1] = 0;
        magenta[i + 2] = 255;
        magenta[i + 3] = 255;
    }
    ASSERT_TRUE(test::write_png(path, magenta, 64, 64, error)) << error;
    // The picture is encoded by way of a file and read back as bytes, because the service's model
    // holds a file's contents and not its path.
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Done before Ada signs in, so her account names the photo from the start. The file's id and
    // the number in the photo's path must agree.
    world.service->with_model([&](local_service::Model& m) {
        local_service::StoredFile f;
        f.id = 900;
        f.filename = "ada.png";
        f.mime = "image/png";
        f.bytes = bytes;
        f.uploader = 1;
        m.files.push_back(f);
        m.account(1)->photo_url = "/photos/900";
    });
    auto a = signed_in("ada", "secret-ada");
    // The request shows only that the photo was asked for; it still has to arrive and be drawn,
    // hence the repeated shots below.
    ASSERT_TRUE(world.service->wait_request("GET", "/photos/900", 10s));
    auto button = a->widget("Account");
    ASSERT_TRUE(button);
    // The avatar sits 4 points in from the button's left, 30 across.
    const float x = button->x0 + 4 + 15, y = (button->y0 + button->y1) / 2;
    std::optional<std::array<int, 3>> seen;
    // Up to 50 shots, each over the last, until the pixel is high in red and low in green. If that
    // never comes, the loop just ends and the checks below report the colour last seen.
    for (int i = 0; i < 50 && !(seen && (*seen)[0] > 200 && (*seen)[1] < 60); ++i) {
        ASSERT_TRUE(a->shot("dashboard-avatar"));
        seen = test::pixel_at(test::screenshot_dir() + "/dashboard-avatar.png", x, y);
        ASSERT_TRUE(seen);
    }
    EXPECT_GT((*seen)[0], 200);
    // Low green is what tells the photo from a white or light grey avatar, which would pass on red
    // and blue.
    EXPECT_LT((*seen)[1], 60);
    EXPECT_GT((*seen)[2], 200);
}

TEST_F(Dashboard, ScreenshotsAtThreeWidthsInTwoPalettes) {
    auto a = signed_in("ada", "secret-ada");
    ASSERT_TRUE(a->wait("Brook Mendel"));
    // One width for each layout: 700 has one column, 1000 two and 1400 three.
    for (int width : {700, 1000, 1400}) {
        ASSERT_TRUE(a->size(width, 780));
        for (const char* palette : {"light", "midnight"}) {
            ASSERT_TRUE(a->theme(palette));
            EXPECT_TRUE(a->shot("dashboard-" + std::string(palette) + "-" + std::to_string(width)));
        }
    }
    ASSERT_TRUE(a->click("Account"));
    ASSERT_TRUE(a->wait("Sign out"));
    EXPECT_TRUE(a->shot("dashboard-account-menu"));
    // The account menu is closed first, so that the click on Create Room is not spent on it.
    ASSERT_TRUE(a->press("Escape"));
    ASSERT_TRUE(a->click("Create Room"));
    ASSERT_TRUE(a->wait("Create"));
    EXPECT_TRUE(a->shot("dashboard-new-room"));
}

TEST_F(Dashboard, OfTwoStackedModalsEscapeAndTheBackdropCloseOnlyTheTopMost) {
    auto a = signed_in("ada", "secret-ada");
    const std::string leave = "Leave room";
    for (const char* how : {"Escape", "backdrop"}) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(a->click("Create Room"));
        ASSERT_TRUE(a->wait_focus("new-room-name"));
        // The confirmation is asked for by a rig command and not by a click on the dashboard, as
        // the new-room dialog is already open over it.
        ASSERT_TRUE(a->ok("confirm-leave General"));
        ASSERT_TRUE(a->wait(leave)) << "the confirmation stands over the new-room dialog";
        // Both ways must close the upper dialog only. The backdrop is clicked in the window's top
        // left corner, away from the dialogs.
        if (std::string(how) == "Escape")
            ASSERT_TRUE(a->press("Escape"));
        else
            ASSERT_TRUE(a->ok("click-at 4 4"));
        ASSERT_TRUE(a->wait_gone(leave));
        EXPECT_TRUE(a->wait("Create")) << "the dialog beneath stays open";
        // A second Escape closes the lower dialog too, so the next round starts from the bare
        // dashboard.
        ASSERT_TRUE(a->press("Escape"));
        ASSERT_TRUE(a->wait_gone("Create"));
    }
}

}  // namespace
}  // namespace tarnwick
