// The desktop's own file chooser, opened from the composer on a screen no
// larger than the window: it opens inside the screen, its buttons in reach.
#include <gtest/gtest.h>

#include <chrono>

#include "support/real_input.hpp"
#include "support/rig.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}
  ],
  "rooms": [{"id": 1, "name": "General", "owner": "ada"}],
  "messages": [{"room": 1, "from": "ada", "id": "m-1", "ts": "2026-12-20T09:00:00Z", "text": "Files go here."}]
})";

TEST(FileDialogWindow, TheChooserOpensNoLargerThanTheScreen) {
    test::RigWorld world(k_seed, "1180x780");
    ASSERT_TRUE(world.error.empty()) << world.error;
    test::RealInput x(world.display);
    ASSERT_TRUE(x.ready()) << x.error();
    auto ada = world.signed_in("ada", "ada", "secret-ada", "1180x780");
    ASSERT_TRUE(ada);
    ASSERT_TRUE(ada->open_room(1));
    ASSERT_TRUE(ada->wait("Files go here.", 10s));
    // The frame waits for the chooser's answer, so the click is answered
    // only once it has closed.
    ada->command("click Attach a file", 1s);
    auto chooser = x.wait_window("Attach files", 30s);
    ASSERT_TRUE(chooser) << "no file chooser came up";
    EXPECT_LE(chooser->width, 1180) << "wider than the screen";
    EXPECT_LE(chooser->height, 780) << "taller than the screen";
    EXPECT_GE(chooser->x, 0);
    EXPECT_GE(chooser->y, 0);
    EXPECT_LE(chooser->x + chooser->width, 1180);
    EXPECT_LE(chooser->y + chooser->height, 780);
    x.focus(chooser->id);
    x.tap("Escape");
    EXPECT_TRUE(ada->wait("Files go here.", 30s)) << "the window did not come back after the chooser";
}

}  // namespace
}  // namespace tarnwick
