// The open conversation in a real window, with real X11 pointer and keys
// where it is about input: what is typed right after Reply goes into the
// composer; the typing pill covers no message; the toolbar of a message
// taller than the view stays in the part of it shown; "(edited)" keeps
// clear of a mention pill.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>

#include "support/palette_shots.hpp"
#include "support/real_input.hpp"
#include "support/rig.hpp"
#include "support/screenshot.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

const std::string k_last = "See you at noon.";
const std::string k_mention = "Thanks @Ada Lovelace";

// General ends with Brook's line after one that mentions Ada; the Long read
// ends with Ada's message of 120 lines, taller than any window.
std::string seed() {
    std::string lines;
    for (int i = 1; i <= 12; ++i)
        lines += fmt::format(R"({{"room": 1, "from": "{}", "id": "m-{}", "ts": "2026-12-20T09:{:02}:00Z", "text": "Filler line {}."}},)",
                             i % 2 ? "brook" : "ada", i, i, i);
    lines += fmt::format(R"({{"room": 1, "from": "brook", "id": "m-mention", "ts": "2026-12-20T09:30:00Z", "text": "{}"}},)",
                         k_mention);
    lines += fmt::format(R"({{"room": 1, "from": "brook", "id": "m-last", "ts": "2026-12-20T09:31:00Z", "text": "{}"}},)",
                         k_last);
    std::string tall;
    for (int i = 1; i <= 120; ++i) tall += fmt::format("{}Line {:03} of the long read", i > 1 ? "\\n" : "", i);
    lines += R"({"room": 2, "from": "brook", "id": "m-intro", "ts": "2026-12-20T08:00:00Z", "text": "Here it comes."},)";
    lines += fmt::format(R"({{"room": 2, "from": "ada", "id": "m-tall", "ts": "2026-12-20T08:05:00Z", "text": "{}"}})", tall);
    return fmt::format(R"({{
  "accounts": [
    {{"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}},
    {{"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}}
  ],
  "rooms": [
    {{"id": 1, "name": "General", "owner": "ada", "members": ["brook"]}},
    {{"id": 2, "name": "Long read", "owner": "ada", "members": ["brook"]}}
  ],
  "messages": [{}]
}})",
                       lines);
}

bool overlap(const test::RigWidget& a, const test::RigWidget& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Frames of `c` until `done` holds; false after 15 s.
bool until(test::RigClient& c, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        c.log();
    }
    return false;
}

std::optional<test::RigWidget> starting(test::RigClient& c, const std::string& prefix) {
    for (const auto& w : c.log())
        if (w.label.rfind(prefix, 0) == 0) return w;
    return std::nullopt;
}

class MessageListWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.error.empty()) << world.error;
        ASSERT_TRUE(x.ready()) << x.error();
    }
    std::unique_ptr<test::RigClient> in_room(const std::string& name, int room, const std::string& line,
                                             const std::string& size = "1180x780") {
        auto c = world.signed_in(name, name, "secret-" + name, size);
        EXPECT_TRUE(c && c->open_room(room));
        EXPECT_TRUE(c && c->wait(line, 15s));
        return c;
    }

    test::RigWorld world{seed()};
    test::RealInput x{world.display};
};

TEST_F(MessageListWindow, WhatIsTypedRightAfterReplyGoesIntoTheComposer) {
    auto ada = in_room("ada", 1, k_last);
    ASSERT_TRUE(ada);
    const unsigned long window = ada->xid();
    x.focus(window);
    // The list scrolls to its end as it opens: the pointer goes where the
    // message comes to rest, above the composer.
    auto composer = ada->widget_id("composer-field");
    ASSERT_TRUE(composer);
    std::optional<test::RigWidget> bubble;
    ASSERT_TRUE(until(*ada, [&] {
        bubble = ada->widget(k_last);
        return bubble && bubble->y1 < composer->y0;
    })) << "the list does not come to its end";
    x.move(window, *bubble);
    ASSERT_TRUE(ada->wait("Reply", 5s)) << "no toolbar under the real pointer";
    auto reply = ada->settled("Reply");
    ASSERT_TRUE(reply);
    x.click(window, *reply);
    ASSERT_TRUE(ada->wait("Replying to Brook Mendel", 5s));
    x.type("on my way");
    ASSERT_TRUE(until(*ada, [&] { return ada->widget_id("composer-field")->value == "on my way"; }))
        << "the typed text went nowhere: '" << ada->widget_id("composer-field")->value << "'";
    EXPECT_TRUE(test::sized_shots(*ada, "message-reply-typed"));
    x.tap("Return");
    ASSERT_TRUE(ada->wait("on my way", 10s));
    EXPECT_TRUE(ada->wait_gone("Replying to Brook Mendel", 5s));
}

TEST_F(MessageListWindow, TheTypingPillCoversNeitherTheLastMessageNorItsAvatar) {
    auto ada = in_room("ada", 1, k_last);
    auto brook = in_room("brook", 1, k_last);
    ASSERT_TRUE(ada && brook);
    ASSERT_TRUE(brook->click_id("composer-field"));
    const std::string pill = "Brook Mendel is typing";
    // Brook keeps typing until Ada's pill shows (a notice goes at most every 3 s).
    const auto typing = [&] { return until(*ada, [&] { return ada->widget(pill) || (brook->type("x"), false); }); };
    for (const auto& [w, h] : {std::pair{1180, 780}, std::pair{560, 460}}) {
        SCOPED_TRACE(w);
        ASSERT_TRUE(ada->size(w, h));
        ASSERT_TRUE(typing()) << "no typing pill";
        const auto log = ada->log();
        std::optional<test::RigWidget> shown;
        for (const auto& e : log)
            if (e.label == pill) shown = e;
        ASSERT_TRUE(shown);
        for (const auto& e : log) {
            if (e.label == k_last || (e.label == "Brook Mendel" && e.role == "button")) {
                EXPECT_FALSE(overlap(*shown, e)) << "the pill covers " << e.role << " '" << e.label << "'";
            }
        }
        for (const char* palette : test::k_palettes) {
            ASSERT_TRUE(ada->theme(palette));
            ASSERT_TRUE(typing());
            EXPECT_TRUE(ada->shot(fmt::format("message-typing-pill-{}-{}", w > 600 ? "wide" : "narrow", palette)));
        }
    }
}

TEST_F(MessageListWindow, TheToolbarOfAMessageTallerThanTheViewStaysInTheShownPart) {
    auto ada = in_room("ada", 2, "Here it comes.");
    ASSERT_TRUE(ada);
    const unsigned long window = ada->xid();
    x.focus(window);
    std::optional<test::RigWidget> tall;
    ASSERT_TRUE(until(*ada, [&] { return (tall = starting(*ada, "Line 001")).has_value(); }));
    auto composer = ada->widget_id("composer-field");
    ASSERT_TRUE(composer);
    ASSERT_GT(tall->y1 - tall->y0, 780) << "the message fits the view";
    // The list stands at the end: the message's last lines show above the composer.
    x.move(window, (tall->x0 + tall->x1) * 0.5f, composer->y0 - 60);
    ASSERT_TRUE(ada->wait("Edit", 5s)) << "no toolbar";
    for (const char* action : {"Edit", "Delete"}) {
        auto b = ada->control(action);
        ASSERT_TRUE(b);
        EXPECT_GE(b->y0, 0) << action << " is above the window";
        EXPECT_LE(b->y1, composer->y0) << action << " is under the composer";
    }
    EXPECT_TRUE(test::palette_shots(*ada, "message-tall-toolbar-wide"));
    x.click(window, *ada->control("Edit"));
    ASSERT_TRUE(ada->wait("Save", 5s)) << "the real click missed Edit";
    ASSERT_TRUE(ada->click("Cancel"));
    ASSERT_TRUE(ada->size(560, 460));
    EXPECT_TRUE(test::palette_shots(*ada, "message-tall-narrow"));
}

// The widest run of background between a mention pill and what follows it
// on the text's middle row, in pixels.
int gap_after_pill(const std::vector<std::array<int, 3>>& row) {
    const auto dist = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
        return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
    };
    if (row.size() < 10) return -1;
    const auto bg = row[3];
    // The pill: the commonest colour away from the background.
    std::map<std::array<int, 3>, int> counts;
    for (const auto& c : row)
        if (dist(c, bg) > 30) ++counts[c];
    if (counts.empty()) return -1;
    auto pill = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
    int right = -1;
    for (int i = 0; i < static_cast<int>(row.size()); ++i)
        if (dist(row[i], pill->first) < 12) right = i;
    int gap = 0;
    // The pill's own anti-aliased edge pixel is no gap, nor anything drawn.
    if (right + 1 < static_cast<int>(row.size()) && dist(row[right + 1], bg) >= 30) ++right;
    for (int i = right + 1; i < static_cast<int>(row.size()) && dist(row[i], bg) < 30; ++i) ++gap;
    return gap;
}

TEST_F(MessageListWindow, TheEditedMarkKeepsClearOfAMentionPill) {
    world.service->with_model([](local_service::Model& m) {
        for (auto& line : m.room(1)->lines)
            if (line.id == "m-mention") line.edited = true;
    });
    auto ada = in_room("ada", 1, k_last);
    ASSERT_TRUE(ada);
    for (const char* palette : test::k_palettes) {
        SCOPED_TRACE(palette);
        ASSERT_TRUE(ada->theme(palette));
        const std::string name = std::string("message-edited-mention-wide-") + palette;
        ASSERT_TRUE(ada->shot(name));
        auto bubble = ada->widget(k_mention);
        ASSERT_TRUE(bubble);
        const auto row = test::row_at(test::screenshot_dir() + "/" + name + ".png", bubble->y0 + 20, bubble->x0,
                                      bubble->x1);
        EXPECT_GE(gap_after_pill(row), 2) << "\"(edited)\" touches the pill";
    }
    ASSERT_TRUE(ada->size(560, 460));
    EXPECT_TRUE(test::palette_shots(*ada, "message-edited-mention-narrow"));
}

}  // namespace
}  // namespace tarnwick
