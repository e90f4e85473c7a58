// Key presses, taking them out of the frame's input, and focus by id.
#include <gtest/gtest.h>

#include <string>

#include "support/driver.hpp"
#include "support/kit_fixtures.hpp"
#include "kit/focus.hpp"
#include "kit/input.hpp"
#include "kit/panels.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

// Drives small screens through a headless driver with key presses or focus requests, and checks
// what the calls inside the screen report. Drawing order decides who sees a key: once an earlier
// call takes it, later readers in that frame miss it, whether they ask the kit or Dear ImGui.
// Focus is asked for by id between frames and granted as the field draws, so frames must run
// before the result is read.
TEST(Keys, APressTakenByOneWidgetIsNotSeenByALaterOne) {
    test::Driver d;
    bool first_takes = true;
    int first = 0, later = 0, imgui_later = 0;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        // The flag is tested first, so when it is false take_key is not called at all and the
        // press stays in the input.
        if (first_takes && kit::take_key(kit::id_of("first"), ImGuiKey_Enter)) ++first;
        if (kit::key_pressed(ImGuiKey_Enter)) ++later;
        // False turns off key repeat, so a key that stays down is counted for its first frame
        // only.
        if (ImGui::IsKeyPressed(ImGuiKey_Enter, false)) ++imgui_later;
        if (kit::take_key(kit::id_of("second"), ImGuiKey_Enter)) ++later;
        kit::end_screen();
    });
    d.frame();
    d.press(ImGuiKey_Enter);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(imgui_later, 0) << "Dear ImGui's own readers still saw the taken key";

    // Without the first widget both later readers see it, once.
    first_takes = false;
    d.press(ImGuiKey_Enter);
    // Looking with key_pressed leaves the key in place, so the take by "second" succeeds too: 0 +
    // 1 + 1 = 2. The Dear ImGui reader sits between them and still finds the key.
    EXPECT_EQ(later, 2);
    EXPECT_EQ(imgui_later, 1);
    // The key is free again in the next frame.
    first_takes = true;
    d.press(ImGuiKey_Enter);
    EXPECT_EQ(first, 2);
}

// Runs a table of held against wanted modifiers. With Command and Shift held, a reader wanting
// Shift sees nothing because Command was not asked for, while one wanting Command sees the press
// and the extra Shift is ignored.
TEST(Keys, ModifierRule) {
    // Command must match exactly; Shift and Alt count only when asked for.
    struct Case {
        kit::Mods held, wanted;
        bool matches;
    } cases[] = {
        {kit::k_no_mods, kit::k_no_mods, true},
        {kit::k_shift, kit::k_no_mods, true},
        {kit::k_alt, kit::k_no_mods, true},
        {kit::k_command, kit::k_no_mods, false},
        {kit::k_no_mods, kit::k_shift, false},
        {kit::k_shift, kit::k_shift, true},
        {kit::k_command | kit::k_shift, kit::k_shift, false},
        {kit::k_command, kit::k_command, true},
        {kit::k_command | kit::k_shift, kit::k_command, true},
        {kit::k_no_mods, kit::k_command, false},
    };
    for (const auto& c : cases) {
        // A new driver for each case keeps a key or modifier of one case out of the next.
        test::Driver d;
        int seen = 0;
        d.set_screen([&] {
            if (kit::key_pressed(ImGuiKey_Enter, c.wanted)) ++seen;
        });
        d.press(ImGuiKey_Enter, c.held);
        EXPECT_EQ(seen, c.matches ? 1 : 0) << "held " << c.held << " wanted " << c.wanted;
    }
}

TEST(Focus, RequestedByIdIsHonouredWhenTheFieldDraws) {
    test::Driver d;
    const kit::Id a = kit::id_of("sign-in-email"), b = kit::id_of("sign-in-password");
    std::string email, password;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        test::fixture_field(a, email);
        test::fixture_field(b, password);
        kit::end_screen();
    });
    // Drawing the fields must not focus one by itself, otherwise the checks after the request
    // would prove nothing.
    d.frames(2);
    EXPECT_TRUE(kit::nothing_focused());
    EXPECT_FALSE(kit::focused_id());

    kit::request_focus(b);
    d.frames(2);
    EXPECT_TRUE(kit::has_focus(b));
    EXPECT_FALSE(kit::has_focus(a));
    // The last three bytes are one character in UTF-8, so this also shows that text beyond ASCII
    // reaches the field whole.
    d.type_text("hunter2 \xE2\x9C\x93");
    EXPECT_EQ(password, "hunter2 \xE2\x9C\x93");
    EXPECT_EQ(email, "");
    // The log describes the last frame, so the entry is looked up after the typing and must show
    // the focus as it is now.
    const auto* logged = d.find(b);
    ASSERT_NE(logged, nullptr);
    EXPECT_TRUE(logged->focused);
    EXPECT_EQ(logged->role, kit::Role::TextEdit);

    // Asked for while the other field still has the focus: the request alone must move it, with no
    // clear_focus in between.
    kit::request_focus(a);
    d.frames(2);
    EXPECT_TRUE(kit::has_focus(a));
    EXPECT_FALSE(kit::has_focus(b));

    kit::clear_focus();
    d.frames(2);
    EXPECT_TRUE(kit::nothing_focused());
}

TEST(Focus, GoneWhenTheFocusedWidgetStopsDrawing) {
    test::Driver d;
    const kit::Id a = kit::id_of("composer-field");
    std::string text;
    bool shown = true;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        if (shown) test::fixture_field(a, text);
        kit::end_screen();
    });
    // Asked for before the screen's first frame, which drops focus requests.
    kit::request_focus(a);
    // Leaves frames to spare for a request that has to outlive the first one. The assertion
    // matters, since the final check would pass trivially if the focus had never arrived.
    d.frames(4);
    ASSERT_TRUE(kit::has_focus(a));
    // Nothing calls clear_focus here. The focus has to end merely because no widget with that id
    // draws any more, so has_focus cannot report a field that is not on the screen.
    shown = false;
    d.frames(2);
    EXPECT_FALSE(kit::has_focus(a));
}

}  // namespace
}  // namespace tarnwick
