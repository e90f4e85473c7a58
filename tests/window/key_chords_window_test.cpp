// Keys typed as auto-typers, remote desktops and on-screen keyboards send
// them: every event at once, with no hold, so that a chord's key comes in
// the same millisecond as the same key pressed just before it (the "a" that
// ends a word and the Ctrl+A after it, two line breaks of a code block).
// And as a person types them: each key held down a while, a modifier
// pressed before its key. Each press must act, in single-line fields and in
// the composer alike, at either pace.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "support/rig.hpp"
#include "support/x_input.hpp"

// Last: the X11 headers' macros (None, Status, ...) must not reach the ones above.
#include <X11/keysym.h>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}
  ],
  "rooms": [{"id": 1, "name": "General", "owner": "ada"}]
})";

// How long a person holds a key down while typing.
constexpr auto k_hand_hold = 80ms;

// How long the window may take to show what was typed: typed at a hand's
// pace, the keys themselves take a few seconds a round.
std::chrono::milliseconds shown_within(std::chrono::milliseconds hold) { return hold == 0ms ? 10s : 30s; }

void chords_in_a_single_line_field(std::chrono::milliseconds hold) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    test::XInput keys(world.display);
    ASSERT_TRUE(keys.ok()) << "no X display, or it lacks XTest";
    keys.hand_pace(hold);
    auto c = world.client("ada");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    ASSERT_TRUE(keys.click_into(*c, "sign-in-email"));
    // Each round types over what stands in the field after choosing it all
    // with a chord sent in the same batch as the keys before it; a chord
    // lost leaves the old text in front.
    struct Chord {
        const char* name;
        void (*send)(test::XInput&);
    };
    const Chord chords[] = {
        {"Ctrl+A after a word ending in a", [](test::XInput& x) {
             x.type(" data", false);
             x.tap(XK_a, XK_Control_L);
         }},
        {"Shift+Home after Home and End", [](test::XInput& x) {
             x.tap(XK_Home, 0, false);
             x.tap(XK_End, 0, false);
             x.tap(XK_Home, XK_Shift_L);
         }},
    };
    for (int round = 0; round < 5; ++round) {
        for (const Chord& chord : chords) {
            const std::string fresh = "ada" + std::to_string(round);
            chord.send(keys);
            keys.type(fresh);
            EXPECT_TRUE(c->wait_value("sign-in-email", fresh, shown_within(hold)))
                << chord.name << " did not choose the text, round " << round << ": the field holds "
                << c->widget_id("sign-in-email")->value;
        }
    }
}

void chords_in_the_composer(std::chrono::milliseconds hold) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    test::XInput keys(world.display);
    ASSERT_TRUE(keys.ok()) << "no X display, or it lacks XTest";
    keys.hand_pace(hold);
    auto c = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->open_room(1));
    ASSERT_TRUE(c->wait_screen("conversation"));
    ASSERT_TRUE(keys.click_into(*c, "composer-field"));
    for (int round = 0; round < 5; ++round) {
        const std::string n = std::to_string(round);
        // An old draft, chosen whole and typed over; then a code block of
        // three lines, its line breaks sent one right after the other.
        keys.type("old draft " + n + " with data", false);
        keys.tap(XK_a, XK_Control_L, false);
        keys.type("one", false);
        keys.tap(XK_Return, XK_Shift_L, false);
        keys.tap(XK_Return, XK_Shift_L, false);
        keys.type("two " + n);
        const std::string block = "one\\n\\ntwo " + n;
        ASSERT_TRUE(c->wait_value("composer-field", block, shown_within(hold)))
            << "round " << round << ": the composer holds " << c->widget_id("composer-field")->value;
        keys.tap(XK_Return);
        const std::string sent = "one\n\ntwo " + n;
        auto chat = world.service->wait_frame(
            [&](const local_service::ClientFrame& f) {
                auto j = nlohmann::json::parse(f.text, nullptr, false);
                return j.is_object() && j.value("type", "") == "Chat" && j.value("message", "") == sent;
            },
            shown_within(hold));
        EXPECT_TRUE(chat) << "Enter did not send the block, round " << round;
        ASSERT_TRUE(c->wait_value("composer-field", "", shown_within(hold))) << "the composer kept the sent text";
    }
}

TEST(KeyChords, ChordsSentInOneMillisecondActInASingleLineField) { chords_in_a_single_line_field(0ms); }
TEST(KeyChords, ChordsTypedAtAHandsPaceActInASingleLineField) { chords_in_a_single_line_field(k_hand_hold); }
TEST(KeyChords, ChordsSentInOneMillisecondActInTheComposer) { chords_in_the_composer(0ms); }
TEST(KeyChords, ChordsTypedAtAHandsPaceActInTheComposer) { chords_in_the_composer(k_hand_hold); }

}  // namespace
}  // namespace tarnwick
