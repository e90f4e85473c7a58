// Frames drawn only where they changed: in a real window under the software
// renderer (which can show part of a frame), the client draws the typing
// pill, a focused caret, hovering in and out, a notice, a line arriving
// while the list is scrolled up and a ringing call's pulse in part; every
// frame drawn in part is drawn whole once more from the same lists and the
// two compared pixel by pixel ("partial-check"), and none may differ.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <cctype>
#include <sstream>
#include <thread>

#include "support/rig.hpp"
#include "support/seeds.hpp"
#include "support/sound_server.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

std::string seed() {
    nlohmann::json s = test::ada_and_brook();
    test::add_lines(s, {.count = 200,
                        .from = [](int i) { return i % 3 ? "ada" : "brook"; },
                        .text = [](int i) { return fmt::format("Line {} of the room.", i); }});
    return s.dump();
}

struct Counts {
    long whole = 0, partial = 0, differing = 0, worst = 0;
};

std::optional<Counts> counts(test::RigClient& c, const std::string& arg = "") {
    std::istringstream answer(c.command(arg.empty() ? "partial-check" : "partial-check " + arg));
    std::string word;
    Counts n;
    if (!(answer >> word >> n.whole >> n.partial >> n.differing >> n.worst) || word != "partial") return std::nullopt;
    return n;
}

// Waits until at least `more` frames were drawn in part since `from`: what
// animates draws them by itself.
bool partial_frames_come(test::RigClient& c, const Counts& from, long more, std::chrono::seconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        auto n = counts(c);
        if (!n) return false;
        if (n->partial >= from.partial + more) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

void expect_same_as_whole(test::RigClient& c, const std::string& scene) {
    auto n = counts(c);
    ASSERT_TRUE(n) << scene << ": the client did not answer";
    EXPECT_EQ(n->differing, 0) << scene << ": " << n->differing << " of " << n->partial
                               << " frames drawn in part differ from the whole frame, by up to " << n->worst
                               << " pixels";
}

TEST(PartialFrames, WhatIsDrawnInPartIsWhatTheWholeFrameDraws) {
    test::RigWorld world(seed());
    ASSERT_TRUE(world.error.empty()) << world.error;
    std::string no_sound;
    auto sound = test::SoundServer::start({"ada", "brook"}, no_sound);
    auto env = [&](const std::string& name) {
        return sound ? sound->client_env(name, name + ".monitor") : std::map<std::string, std::string>{};
    };
    auto ada = world.client("ada", "1180x780", env("ada"));
    ASSERT_TRUE(ada && ada->wait_screen("sign-in"));
    ASSERT_TRUE(ada->sign_in("ada", "secret-ada"));
    ASSERT_TRUE(ada->wait_screen("home"));
    ASSERT_TRUE(ada->open_room(1));
    ASSERT_TRUE(ada->wait("Line 199 of the room."));
    auto start = counts(*ada, "on");
    ASSERT_TRUE(start);

    // The typing pill's dots.
    world.service->push_user("db-1", R"({"type":"Typing","from":"db-2","name":"Brook Mendel","room_id":1})");
    ASSERT_TRUE(ada->wait("Brook Mendel is typing"));
    EXPECT_TRUE(partial_frames_come(*ada, *start, 10)) << "the typing pill was not drawn in part";
    expect_same_as_whole(*ada, "typing pill");
    ASSERT_TRUE(ada->wait_gone("Brook Mendel is typing", 20s));

    // The composer's caret, on and off.
    auto before = counts(*ada);
    ASSERT_TRUE(before);
    ASSERT_TRUE(ada->click_id("composer-field"));
    ASSERT_TRUE(ada->wait_focus("composer-field"));
    EXPECT_TRUE(partial_frames_come(*ada, *before, 3)) << "the caret was not drawn in part";
    expect_same_as_whole(*ada, "caret");

    // Hovering a button and leaving it.
    before = counts(*ada);
    ASSERT_TRUE(before);
    // The header's members tool, labelled with its count ("1/2").
    std::optional<test::RigWidget> tool;
    for (const auto& w : ada->log())
        if (w.role == "button" && w.label.find('/') != std::string::npos && std::isdigit(w.label[0])) tool = w;
    ASSERT_TRUE(tool) << "no members tool in the header";
    const std::string on_tool = fmt::format("hover @{},{}", (tool->x0 + tool->x1) / 2, (tool->y0 + tool->y1) / 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ada->ok(on_tool));
        ASSERT_TRUE(ada->ok("hover @590,300"));
    }
    EXPECT_TRUE(partial_frames_come(*ada, *before, 2)) << "hovering was not drawn in part";
    expect_same_as_whole(*ada, "hover in and out");

    // A notice, shown and gone.
    ASSERT_TRUE(ada->ok("notice Saved the picture."));
    ASSERT_TRUE(ada->wait("Saved the picture."));
    ASSERT_TRUE(ada->wait_gone("Saved the picture.", 20s));
    expect_same_as_whole(*ada, "a notice");

    // A line arriving while the list is scrolled up: the jump pill.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ada->wheel(10, "@590,300"));
    world.service->push_user("db-1", R"({"type":"UserChat","id":"db-2","message_id":"new-1","message":"A line below."})");
    ASSERT_TRUE(ada->wait("New message"));
    expect_same_as_whole(*ada, "a line arriving scrolled up");

    // A ringing call's pulse on the caller's screen.
    if (!sound) GTEST_SKIP() << "no call without a sound server: " << no_sound;
    auto brook = world.client("brook", "1180x780", env("brook"));
    ASSERT_TRUE(brook && brook->wait_screen("sign-in"));
    ASSERT_TRUE(brook->sign_in("brook", "secret-brook"));
    ASSERT_TRUE(brook->wait_screen("home"));
    ASSERT_TRUE(ada->ok("call db-2"));
    ASSERT_TRUE(brook->wait("Incoming voice call"));
    before = counts(*ada);
    ASSERT_TRUE(before);
    EXPECT_TRUE(partial_frames_come(*ada, *before, 10)) << "the pulse was not drawn in part";
    expect_same_as_whole(*ada, "the calling screen's pulse");
}

}  // namespace
}  // namespace tarnwick
