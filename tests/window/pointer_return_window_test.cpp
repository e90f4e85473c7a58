// The pointer leaving the focused window and coming back, with real X11
// events: the screens read where it came back to, even where that is the
// very point it left from.
#include <gtest/gtest.h>
#include <imgui.h>

#include "support/router_frame.hpp"
#include "support/screen_window.hpp"

namespace tarnwick {
namespace {

TEST(PointerReturn, ThePointerBackAtThePointItLeftFromIsReadThere) {
    test::ScreenWindow win;
    ASSERT_TRUE(win.ready()) << win.error();
    app::App s;
    test::sign_in_ada(s);
    win.draw(s, {1180, 780, "light"});
    // Focused, the window reads the pointer's place even off its edge.
    ASSERT_TRUE(win.focus(s)) << "the window never had the keyboard";
    for (const ImVec2 p : {ImVec2(400, 300), ImVec2(400, 300), ImVec2(700, 500), ImVec2(700, 500)}) {
        ASSERT_TRUE(win.point_away(s)) << "the pointer never left the window";
        EXPECT_TRUE(win.point_at(s, p.x, p.y)) << "the window does not see the pointer back at " << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace tarnwick
