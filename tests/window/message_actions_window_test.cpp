// Reactions, edits, deletions and link cards between two real clients under
// Xvfb against the local service, with screenshots of the toolbar, the
// quick-reaction popup, the who-reacted list, the edit bubble, the link
// card and the emoji picker in two palettes (message-actions-<what>-<palette>).
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/rig.hpp"
#include "support/rig_toolbar.hpp"
#include "support/service_frames.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::click_in_toolbar;
using test::rest_on;

// Signs one or two clients into the same seeded room, works the message toolbar and cards in Ada's
// window, and compares what her window shows, what Brook's shows and which frames the service
// received. Widgets are found by label in the client's log, so emoji strings double as labels to
// click and wait for. Changes travel from one client through the service to the other, which is
// why the checks poll with a time limit. Screenshots are taken in between, while the popup or
// editor in question is open.
const std::string k_thumbs = "\xF0\x9F\x91\x8D";

// Brook's greeting is the line to react to, Ada's own line the one to edit and delete, and the
// link comes last so that its card grows the bottom row. The tests find these messages by their
// exact text and ids.
std::string seed() {
    return R"({
      "accounts": [
        {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
        {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
      ],
      "rooms": [{"id": 1, "name": "General", "owner": "ada", "members": ["brook"]}],
      "messages": [
        {"room": 1, "from": "brook", "id": "m-hello", "ts": "2026-12-20T09:00:00Z", "text": "Hello there"},
        {"room": 1, "from": "ada", "id": "m-ada", "ts": "2026-12-20T09:01:00Z", "text": "Ada's first line"},
        {"room": 1, "from": "brook", "id": "m-link", "ts": "2026-12-20T09:02:00Z",
         "text": "See https://example.test/page"}
      ]
    })";
}

class MessageActionsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.error.empty()) << world.error;
        world.service->with_model([](auto& m) {
            // The key must equal the address in the message "m-link". in_general waits for this
            // title, so without the entry each test here would fail while opening the room.
            m.link_previews["https://example.test/page"] = {{"url", "https://example.test/page"},
                                                            {"title", "Example page"},
                                                            {"site", "Example"},
                                                            {"description", "What the page is about."}};
            // A small table for the picker; the "g" values 0 and 1 line up with the order of the
            // groups above.
            m.emoji = {{"groups", {"Smileys", "Animals"}},
                       {"emoji",
                        {{{"k", "1f600"}, {"c", "\xF0\x9F\x98\x80"}, {"n", "grinning face"}, {"w", {"smile"}}, {"g", 0}},
                         {{"k", "1f436"}, {"c", "\xF0\x9F\x90\xB6"}, {"n", "dog face"}, {"w", {"puppy"}}, {"g", 1}}}}};
        });
    }
    // Returns a client that has the room open with both the first message and the link card
    // showing, so positions read afterwards are not shifted by the card. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<test::RigClient> in_general(const std::string& name, const std::string& password) {
        auto c = world.signed_in(name, name, password);
        EXPECT_TRUE(c && c->open_room(1));
        EXPECT_TRUE(c->wait("Hello there", 15s));
        // The card grows the last row; the list settles before a pointer rests on it.
        EXPECT_TRUE(c->wait("Example page", 15s));
        return c;
    }
    // The first control (not a plain label) with this label.
    static std::optional<test::RigWidget> control(test::RigClient& c, const std::string& label) {
        for (const auto& w : c.log())
            if (w.label == label && w.role != "label") return w;
        return std::nullopt;
    }
    // Polls until the control has exactly this value, and gives false at the limit. A missing
    // control counts as not yet there.
    static bool wait_value(test::RigClient& c, const std::string& label, const std::string& value,
                           std::chrono::seconds limit = 10s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (auto w = control(c, label); w && w->value == value) return true;
            // Waiting for a text that never shows serves as a 100 ms pause between polls.
            if (!c.wait("~never~", 100ms)) continue;
        }
        return false;
    }
    // Leaves the client in the midnight palette, so the steps after a call run in it.
    static void shots(test::RigClient& c, const std::string& what) {
        for (const char* palette : {"light", "midnight"}) {
            ASSERT_TRUE(c.theme(palette));
            ASSERT_TRUE(c.shot(fmt::format("message-actions-{}-{}", what, palette)));
        }
    }
    std::vector<nlohmann::json> frames_of(const std::string& type) { return test::frames_of(*world.service, type); }
    test::RigWorld world{seed()};
};

TEST_F(MessageActionsWindow, AReactionFromThePopupIsJoinedByTheOtherAndBothNamesShow) {
    auto ada = in_general("ada", "secret-ada");
    auto brook = in_general("brook", "secret-brook");
    const auto react = rest_on(*ada, "Hello there");
    ASSERT_TRUE(react);
    shots(*ada, "toolbar");
    // For Brook's message the result of rest_on is clicked as it stands and opens the quick
    // reactions; the edit test hands it to click_in_toolbar to reach another action.
    ASSERT_TRUE(ada->click_at(*react));
    ASSERT_TRUE(ada->wait("More emoji"));
    shots(*ada, "quick-reactions");
    ASSERT_TRUE(ada->click(k_thumbs));
    ASSERT_TRUE(brook->wait(k_thumbs, 10s));
    // The value is the number of reactions, with "own" added when this client's user is among
    // them. Ada's click shows Brook "1"; after Brook clicks the chip, both windows show "2 own".
    ASSERT_TRUE(wait_value(*brook, k_thumbs, "1"));
    ASSERT_TRUE(brook->click(k_thumbs));
    ASSERT_TRUE(wait_value(*brook, k_thumbs, "2 own"));
    ASSERT_TRUE(wait_value(*ada, k_thumbs, "2 own"));
    const auto reactions = frames_of("Reaction");
    // One frame for each of the two clicks, both aimed at the same message.
    ASSERT_EQ(reactions.size(), 2u);
    for (const auto& r : reactions) EXPECT_EQ(r.value("message_id", ""), "m-hello");

    // Resting on the chip names both, in a list above it.
    const auto chip = control(*ada, k_thumbs);
    ASSERT_TRUE(chip);
    // A wheel step of 0 at the chip's centre brings the pointer there without scrolling or
    // clicking. A chip from x 100 to 140 gives 120.
    ASSERT_TRUE(ada->ok(fmt::format("wheel 0 @{},{}", (chip->x0 + chip->x1) * 0.5f, (chip->y0 + chip->y1) * 0.5f)));
    auto named_above = [&](const std::string& name) {
        // Names also appear elsewhere in the window, so a label counts only when it lies close
        // above the chip. With the chip's top at 400, it must start below 280 and end by 400.
        for (const auto& w : ada->log())
            if (w.role == "label" && w.label == name && w.y1 <= chip->y0 && w.y0 > chip->y0 - 120) return true;
        return false;
    };
    bool both = false;
    // The list may take some frames to appear, so the log is read again up to 50 times.
    for (int i = 0; i < 50 && !both; ++i) both = named_above("Ada Lovelace") && named_above("Brook Mendel");
    EXPECT_TRUE(both) << "the list does not name both";
    shots(*ada, "who-reacted");
}

TEST_F(MessageActionsWindow, AnEditShowsAtOnceAndOnTheOtherSideThenADeleteAsksFirst) {
    auto ada = in_general("ada", "secret-ada");
    auto brook = in_general("brook", "secret-brook");
    const auto on_own = rest_on(*ada, "Ada's first line");
    ASSERT_TRUE(on_own);
    ASSERT_TRUE(click_in_toolbar(*ada, *on_own, "Edit"));
    ASSERT_TRUE(ada->wait("Save"));
    // Puts the caret behind the existing text, so that what is typed is appended to it.
    ASSERT_TRUE(ada->press("End"));
    ASSERT_TRUE(ada->type(" edited"));
    shots(*ada, "edit");
    ASSERT_TRUE(ada->press("Enter"));
    // The short limit is for Ada's own window; Brook's gets 10 s because the edit has to pass
    // through the service.
    ASSERT_TRUE(ada->wait("Ada's first line edited", 2s)) << "the edit does not show at once";
    ASSERT_TRUE(brook->wait("Ada's first line edited", 10s));
    const auto edits = frames_of("EditMessage");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].value("message", ""), "Ada's first line edited");
    ASSERT_TRUE(brook->shot("message-actions-edited-mark-other-side"));

    // The row now carries the new text as its label, so the pointer is placed again by that text.
    const auto on_edited = rest_on(*ada, "Ada's first line edited");
    ASSERT_TRUE(on_edited);
    ASSERT_TRUE(click_in_toolbar(*ada, *on_edited, "Delete"));
    ASSERT_TRUE(ada->wait("Delete this message?"));
    // The toolbar has a "Delete" of its own. Once "React" is gone the toolbar is too, and the
    // click below can only mean the question's button.
    ASSERT_TRUE(ada->wait_gone("React"));
    EXPECT_TRUE(frames_of("DeleteMessage").empty()) << "deleted before the answer";
    ASSERT_TRUE(ada->click("Delete"));
    ASSERT_TRUE(ada->wait("Message deleted", 10s));
    ASSERT_TRUE(brook->wait("Message deleted", 10s));
    EXPECT_EQ(frames_of("DeleteMessage").size(), 1u);
}

TEST_F(MessageActionsWindow, TheLinkCardAppearsAndOpensThroughTheLinkOpener) {
    // Declared before the client, so it is destroyed after it and the script outlives the process
    // that may call it.
    test::ScratchDir dir;
    const fs::path record = dir.path / "opened";
    const fs::path script = dir.path / "opener";
    // The script appends its first argument to the record as one line. The unnamed stream closes
    // at the end of this statement, so the script is complete before it is made executable and
    // run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    auto ada = in_general("ada", "secret-ada");
    // Set before the click, so the address goes to the script instead of the desktop's browser.
    ASSERT_TRUE(ada->ok("link-opener " + script.string()));
    shots(*ada, "link-card");
    ASSERT_TRUE(ada->click("Example page"));
    std::string opened;
    // The opener runs on its own, so the record is opened afresh each round, up to 100 times with
    // 50 ms between. Until the file exists the read fails and leaves the string empty.
    for (int i = 0; i < 100 && opened.empty(); ++i) {
        std::ifstream in(record);
        std::getline(in, opened);
        if (opened.empty()) ada->wait("~never~", 50ms);
    }
    EXPECT_EQ(opened, "https://example.test/page");
}

TEST_F(MessageActionsWindow, MoreEmojiOpensThePickerAndItsPickReachesTheOther) {
    auto ada = in_general("ada", "secret-ada");
    auto brook = in_general("brook", "secret-brook");
    const auto react = rest_on(*ada, "Hello there");
    ASSERT_TRUE(react);
    ASSERT_TRUE(ada->click_at(*react));
    ASSERT_TRUE(ada->wait("More emoji"));
    ASSERT_TRUE(ada->click("More emoji"));
    const std::string grinning = "\xF0\x9F\x98\x80";
    // This emoji comes from the table set in SetUp.
    ASSERT_TRUE(ada->wait(grinning, 10s));
    shots(*ada, "emoji-picker");
    ASSERT_TRUE(ada->click(grinning));
    ASSERT_TRUE(ada->wait_gone("More emoji"));
    bool sent = false;
    // Looks for a frame with both this emoji and this message, for about 5 s, as it may reach the
    // service after the picker has closed.
    for (int i = 0; i < 100 && !sent; ++i) {
        for (const auto& f : frames_of("Reaction"))
            sent |= f.value("emoji", "") == grinning && f.value("message_id", "") == "m-hello";
        if (!sent) ada->wait("~never~", 50ms);
    }
    EXPECT_TRUE(sent);
    // Ada made the reaction, so only her side is marked "own".
    ASSERT_TRUE(wait_value(*ada, grinning, "1 own"));
    ASSERT_TRUE(wait_value(*brook, grinning, "1"));
}

}  // namespace
}  // namespace tarnwick
