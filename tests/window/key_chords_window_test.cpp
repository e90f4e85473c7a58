// Chords typed as auto-typers, remote desktops and on-screen keyboards send
// them: the modifier and the key in the same millisecond, with no hold. Each
// must act as a chord, in single-line fields and in the composer alike.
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

struct Chord {
    const char* name;
    unsigned long key, held;
};
const Chord k_select_all{"Ctrl+A", XK_a, XK_Control_L};
const Chord k_select_to_start{"Shift+Home", XK_Home, XK_Shift_L};

TEST(KeyChords, ChordsSentInOneMillisecondActInASingleLineField) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    test::XInput keys(world.display);
    ASSERT_TRUE(keys.ok()) << "no X display, or it lacks XTest";
    auto c = world.client("ada");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    ASSERT_TRUE(keys.click_into(*c, "sign-in-email"));
    // Each round types over what stands in the field after choosing it all
    // with the chord; a chord lost leaves the old text in front.
    std::string before;
    for (int round = 0; round < 5; ++round) {
        for (const Chord& chord : {k_select_all, k_select_to_start}) {
            const std::string old = "old" + std::to_string(round), fresh = "ada" + std::to_string(round);
            keys.type(old);
            ASSERT_TRUE(c->wait_value("sign-in-email", before + old, 10s)) << "the typing did not land";
            keys.tap(chord.key, chord.held);
            keys.type(fresh);
            EXPECT_TRUE(c->wait_value("sign-in-email", fresh, 10s))
                << chord.name << " did not choose the text, round " << round << ": the field holds "
                << c->widget_id("sign-in-email")->value;
            before = c->widget_id("sign-in-email")->value;
        }
    }
}

TEST(KeyChords, ChordsSentInOneMillisecondActInTheComposer) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    test::XInput keys(world.display);
    ASSERT_TRUE(keys.ok()) << "no X display, or it lacks XTest";
    auto c = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->open_room(1));
    ASSERT_TRUE(c->wait_screen("conversation"));
    ASSERT_TRUE(keys.click_into(*c, "composer-field"));
    for (int round = 0; round < 5; ++round) {
        const std::string n = std::to_string(round);
        // An old draft, chosen whole and typed over; then a line break that
        // must not send half of the message.
        keys.type("old draft " + n);
        ASSERT_TRUE(c->wait_value("composer-field", "old draft " + n, 10s)) << "the typing did not land";
        keys.tap(k_select_all.key, k_select_all.held);
        keys.type("first " + n);
        ASSERT_TRUE(c->wait_value("composer-field", "first " + n, 10s))
            << "Ctrl+A did not choose the draft, round " << round << ": the composer holds "
            << c->widget_id("composer-field")->value;
        keys.tap(XK_Return, XK_Shift_L);
        keys.type("second " + n);
        ASSERT_TRUE(c->wait_value("composer-field", "first " + n + "\\nsecond " + n, 10s))
            << "Shift+Enter did not break the line, round " << round << ": the composer holds "
            << c->widget_id("composer-field")->value;
        keys.tap(XK_Return);
        const std::string sent = "first " + n + "\nsecond " + n;
        auto chat = world.service->wait_frame(
            [&](const local_service::ClientFrame& f) {
                auto j = nlohmann::json::parse(f.text, nullptr, false);
                return j.is_object() && j.value("type", "") == "Chat" && j.value("message", "") == sent;
            },
            10s);
        EXPECT_TRUE(chat) << "Enter did not send the two lines, round " << round;
        ASSERT_TRUE(c->wait_value("composer-field", "", 10s)) << "the composer kept the sent text";
    }
}

}  // namespace
}  // namespace tarnwick
