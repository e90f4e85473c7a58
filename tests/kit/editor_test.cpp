// The text editor driven through the headless driver: typing, selection,
// cluster-wise cursor keys, paste, the character limit, masking, Enter in
// its three roles, focus, a cursor set from outside, and growth to a cap.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <optional>
#include <string>

#include "support/driver.hpp"
#include "theme/palette.hpp"
#include "kit/editor.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/input.hpp"
#include "kit/panels.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

// One edit on a screen, with what the frame reported.
struct EditFixture {
    test::Driver d{{640, 480}};
    kit::Id id = kit::id_of("edit");
    std::string text;
    kit::EditOptions options;
    kit::EditResponse last;
    int entered = 0, submitted = 0, enter_seen_after = 0;

    EditFixture() {
        kit::set_caret_blink(0);
        d.set_screen([this] {
            kit::begin_screen(kit::id_of("screen"));
            last = kit::edit_text(id, text, options);
            if (kit::entered(last)) ++entered;
            if (last.submitted) ++submitted;
            if (kit::key_pressed(ImGuiKey_Enter)) ++enter_seen_after;
            kit::end_screen();
        });
        d.frame();
    }
    void focus() {
        kit::request_focus(id);
        d.frames(2);
    }
    std::size_t cursor() const { return kit::edit_cursor(id).value().cursor; }
    std::size_t anchor() const { return kit::edit_cursor(id).value().anchor; }
    const kit::WidgetEntry& entry() const { return *d.find(id); }
};

TEST(Editor, TypingGoesToTheFocusedEditOnly) {
    EditFixture f;
    f.d.type_text("ignored");
    EXPECT_EQ(f.text, "") << "an edit without focus took typed text";
    f.focus();
    EXPECT_TRUE(f.last.focused);
    EXPECT_TRUE(kit::has_focus(f.id));
    f.d.type_text("Hello");
    f.d.type_text(", w\u00f6rld");
    EXPECT_EQ(f.text, "Hello, w\u00f6rld");
    EXPECT_EQ(f.cursor(), 12u);
    EXPECT_EQ(f.entry().value, f.text);
    EXPECT_TRUE(f.entry().focused);
}

TEST(Editor, ClickFocusesAndAPressElsewhereEndsEditing) {
    EditFixture f;
    f.text = "abc";
    f.d.frame();
    const ImRect r = f.entry().rect;
    f.d.press_at({r.Max.x - 2, r.GetCenter().y});
    EXPECT_TRUE(kit::has_focus(f.id));
    EXPECT_EQ(f.cursor(), 3u) << "a click right of the text puts the cursor at its end";
    f.d.press_at({r.Min.x + 1, r.GetCenter().y});
    EXPECT_EQ(f.cursor(), 0u);
    f.d.press_at({600, 460});
    EXPECT_FALSE(kit::has_focus(f.id));
    EXPECT_FALSE(f.last.focused);
}

TEST(Editor, SelectionWithShiftAndReplacingIt) {
    EditFixture f;
    f.focus();
    f.d.type_text("one two");
    f.d.press(ImGuiKey_LeftArrow, kit::k_shift);
    f.d.press(ImGuiKey_LeftArrow, kit::k_shift);
    f.d.press(ImGuiKey_LeftArrow, kit::k_shift);
    EXPECT_EQ(f.cursor(), 4u);
    EXPECT_EQ(f.anchor(), 7u);
    f.d.type_text("2");
    EXPECT_EQ(f.text, "one 2");
    // Word-wise selection and the whole text.
    f.d.press(ImGuiKey_LeftArrow, kit::k_command | kit::k_shift);
    EXPECT_EQ(f.cursor(), 4u);
    f.d.press(ImGuiKey_A, kit::k_command);
    EXPECT_EQ(f.cursor(), 5u);
    EXPECT_EQ(f.anchor(), 0u);
    f.d.press(ImGuiKey_Backspace);
    EXPECT_EQ(f.text, "");
    // Undo brings the text back.
    f.d.press(ImGuiKey_Z, kit::k_command);
    EXPECT_EQ(f.text, "one 2");
}

TEST(Editor, CursorKeysStepOverWholeClusters) {
    // a, thumbs up with a skin tone (2 scalars), e with a combining acute
    // (2), a family joined by zero-width joiners (5), b.
    const std::string text = "a\U0001F44D\U0001F3FDe\u0301\U0001F468\u200D\U0001F469\u200D\U0001F467b";
    EditFixture f;
    f.focus();
    f.d.type_text(text);
    ASSERT_EQ(f.text, text);
    ASSERT_EQ(f.cursor(), 11u);
    const std::size_t stops[] = {10, 5, 3, 1, 0, 0};
    for (std::size_t want : stops) {
        f.d.press(ImGuiKey_LeftArrow);
        EXPECT_EQ(f.cursor(), want);
    }
    for (std::size_t want : {1u, 3u, 5u, 10u, 11u}) {
        f.d.press(ImGuiKey_RightArrow);
        EXPECT_EQ(f.cursor(), want);
    }
    // Deleting takes a whole cluster: no lone skin tone or joiner is left.
    f.d.press(ImGuiKey_LeftArrow);  // before b
    f.d.press(ImGuiKey_Backspace);  // the family
    EXPECT_EQ(f.text, "a\U0001F44D\U0001F3FDe\u0301b");
    f.d.press(ImGuiKey_Home);
    f.d.press(ImGuiKey_RightArrow);
    f.d.press(ImGuiKey_Delete);  // the thumbs up with its tone
    EXPECT_EQ(f.text, "ae\u0301b");
    f.d.press(ImGuiKey_Delete);
    EXPECT_EQ(f.text, "ab");
}

TEST(Editor, PasteAtTheCursorAndCopyOfTheSelection) {
    EditFixture f;
    f.focus();
    f.d.type_text("ad");
    f.d.press(ImGuiKey_LeftArrow);
    ImGui::SetCurrentContext(f.d.context());
    ImGui::SetClipboardText("bc");
    f.d.press(ImGuiKey_V, kit::k_command);
    EXPECT_EQ(f.text, "abcd");
    EXPECT_EQ(f.cursor(), 3u);
    // A multi-line text pasted into a single-line edit keeps its words apart.
    ImGui::SetClipboardText("x\r\ny\tz");
    f.d.press(ImGuiKey_V, kit::k_command);
    EXPECT_EQ(f.text, "abcx y zd");
    // Copy and cut carry the selection.
    f.d.press(ImGuiKey_Home, kit::k_shift);
    f.d.press(ImGuiKey_X, kit::k_command);
    EXPECT_EQ(f.text, "d");
    EXPECT_STREQ(ImGui::GetClipboardText(), "abcx y z");
}

TEST(Editor, CharacterLimitHoldsForTypingAndPasting) {
    struct Case {
        const char* start;
        const char* typed;
        std::size_t limit;
        const char* expect;
    } cases[] = {
        {"", "abcdefg", 5, "abcde"},
        {"abcde", "f", 5, "abcde"},
        // A cluster that does not fit whole is left out, not split.
        {"ab", "\U0001F44D\U0001F3FD", 3, "ab"},
        {"ab", "\U0001F44D\U0001F3FD", 4, "ab\U0001F44D\U0001F3FD"},
        {"", "\u00e9\u00e9\u00e9", 2, "\u00e9\u00e9"},
        {"", "anything", 0, "anything"},
    };
    for (const Case& c : cases) {
        EditFixture f;
        f.options.max_chars = c.limit;
        f.text = c.start;
        f.focus();
        f.d.press(ImGuiKey_End);
        ImGui::SetCurrentContext(f.d.context());
        ImGui::SetClipboardText(c.typed);
        f.d.press(ImGuiKey_V, kit::k_command);
        EXPECT_EQ(f.text, c.expect) << "pasting " << c.typed << " with limit " << c.limit;
        f.text = c.start;
        f.d.frame();
        f.d.press(ImGuiKey_End);
        f.d.type_text(c.typed);
        EXPECT_EQ(f.text, c.expect) << "typing " << c.typed << " with limit " << c.limit;
    }
}

TEST(Editor, SelectionReplacedByPasteAtTheLimit) {
    EditFixture f;
    f.options.max_chars = 4;
    f.text = "abcd";
    f.focus();
    f.d.press(ImGuiKey_A, kit::k_command);
    ImGui::SetCurrentContext(f.d.context());
    ImGui::SetClipboardText("wxyz!");
    f.d.press(ImGuiKey_V, kit::k_command);
    EXPECT_EQ(f.text, "wxyz") << "the selected text makes room for the paste";
}

TEST(Editor, PasswordsAreMaskedAndNeverCopied) {
    EditFixture f;
    f.options.password = true;
    f.focus();
    f.d.type_text("s3cr\u00e9t");
    EXPECT_EQ(f.text, "s3cr\u00e9t");
    EXPECT_EQ(f.entry().value, "\u2022\u2022\u2022\u2022\u2022\u2022") << "the widget log held the password";
    ImGui::SetCurrentContext(f.d.context());
    ImGui::SetClipboardText("before");
    f.d.press(ImGuiKey_A, kit::k_command);
    f.d.press(ImGuiKey_C, kit::k_command);
    f.d.press(ImGuiKey_X, kit::k_command);
    EXPECT_STREQ(ImGui::GetClipboardText(), "before");
    EXPECT_EQ(f.text, "s3cr\u00e9t") << "cut removed the password without copying it";
}

TEST(Editor, EnterInASingleLineEdit) {
    // Without keep-focus Enter ends editing and stays in the input for the
    // caller's "lost focus by Enter" rule; with it the edit keeps the focus.
    for (bool keep : {false, true}) {
        EditFixture f;
        f.options.enter = keep ? kit::EnterKey::KeepsFocus : kit::EnterKey::EndsEditing;
        f.focus();
        f.d.type_text("hi");
        f.d.press(ImGuiKey_Enter);
        EXPECT_EQ(f.text, "hi");
        EXPECT_EQ(kit::has_focus(f.id), keep);
        EXPECT_EQ(f.entered, keep ? 1 : 0);
        EXPECT_EQ(f.submitted, keep ? 0 : 1);
        EXPECT_EQ(f.enter_seen_after, 1);
    }
}

TEST(Editor, EnteredIsFalseWithoutFocus) {
    EditFixture f;
    f.options.enter = kit::EnterKey::KeepsFocus;
    f.d.press(ImGuiKey_Enter);
    EXPECT_EQ(f.entered, 0);
    EXPECT_EQ(f.submitted, 0);
}

TEST(Editor, EnterMidTextInAMultiLineEditInsertsNoLineBreak) {
    EditFixture f;
    f.options.multiline = true;
    f.options.enter = kit::EnterKey::KeepsFocus;
    f.text = "hello world";
    f.focus();
    kit::set_edit_cursor(f.id, 5);
    f.d.frame();
    f.d.press(ImGuiKey_Enter);
    EXPECT_EQ(f.text, "hello world");
    EXPECT_EQ(f.entered, 1);
    EXPECT_EQ(f.enter_seen_after, 0) << "Enter was left in the input after the edit took it";
    EXPECT_TRUE(kit::has_focus(f.id));
    f.d.press(ImGuiKey_Enter, kit::k_shift);
    EXPECT_EQ(f.text, "hello\n world");
    EXPECT_EQ(f.entered, 1);
    // A widget drawn before the edit may take Enter away from it.
    f.d.set_screen([&f] {
        kit::begin_screen(kit::id_of("screen"));
        kit::take_key(kit::id_of("popup"), ImGuiKey_Enter);
        f.last = kit::edit_text(f.id, f.text, f.options);
        if (kit::entered(f.last)) ++f.entered;
        kit::end_screen();
    });
    f.d.press(ImGuiKey_Enter);
    EXPECT_EQ(f.entered, 1);
    EXPECT_EQ(f.text, "hello\n world");
}

TEST(Editor, EnterInsertsALineBreakWhenItIsTheEditsOwn) {
    EditFixture f;
    f.options.multiline = true;
    f.options.enter = kit::EnterKey::NewLine;
    f.focus();
    f.d.type_text("a");
    f.d.press(ImGuiKey_Enter);
    f.d.type_text("b");
    EXPECT_EQ(f.text, "a\nb");
    EXPECT_EQ(f.entered, 0);
}

// Text given from outside (a line back in the composer, a draft put back)
// leaves a cursor that stood at the end at the end, so typing goes after it;
// a cursor inside the text keeps its place.
TEST(Editor, ACursorAtTheEndStaysThereWhenTheTextChangesFromOutside) {
    struct Case {
        const char* name;
        const char* before;
        std::optional<std::size_t> cursor;  // none: left where typing put it
        const char* after;
        std::size_t expected;
    };
    const Case cases[] = {
        {"an empty field given a line", "", std::nullopt, "Did this arrive?", 16},
        {"a line grown at its end", "one", std::nullopt, "one\ntwo", 7},
        {"a cursor inside the text", "abcd", 2, "abXcd", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        f.options.multiline = true;
        f.focus();
        f.d.type_text(c.before);
        if (c.cursor) kit::set_edit_cursor(f.id, *c.cursor);
        f.d.frame();
        f.text = c.after;
        f.d.frame();
        EXPECT_EQ(f.cursor(), c.expected);
        f.d.type_text("!");
        EXPECT_EQ(f.text.find('!'), c.expected) << f.text;
    }
}

TEST(Editor, CursorSetFromOutside) {
    EditFixture f;
    f.text = "abef";
    f.d.frame();
    kit::set_edit_cursor(f.id, 2);
    f.focus();
    f.d.type_text("cd");
    EXPECT_EQ(f.text, "abcdef");
    kit::set_edit_cursor(f.id, 6, 4);
    f.d.frame();
    EXPECT_EQ(f.cursor(), 6u);
    EXPECT_EQ(f.anchor(), 4u);
    // A text changed from outside keeps the cursor inside it.
    f.text = "x";
    f.d.frame();
    EXPECT_EQ(f.cursor(), 1u);
    f.d.type_text("y");
    EXPECT_EQ(f.text, "xy");
}

TEST(Editor, AFieldFocusedFromOutsideContinuesItsText) {
    EditFixture f;
    f.text = "draft";
    f.d.frame();
    f.focus();
    f.d.type_text("!");
    EXPECT_EQ(f.text, "draft!");
    // Later focus requests keep the cursor where the user left it.
    f.d.press(ImGuiKey_Home);
    f.d.press(ImGuiKey_Escape);
    EXPECT_FALSE(kit::has_focus(f.id));
    f.focus();
    f.d.type_text(">");
    EXPECT_EQ(f.text, ">draft!");
}

TEST(Editor, ALongSingleLineScrollsToKeepTheCursorInView) {
    EditFixture f;
    f.options.width = 60;
    f.focus();
    f.d.type_text("the quick brown fox jumps over the lazy dog");
    const ImRect r = f.entry().rect;
    EXPECT_EQ(r.GetWidth(), 60.f);
    // The end of the text is in view: a press at the right edge lands near it.
    f.d.press_at({r.Max.x - 1, r.GetCenter().y});
    EXPECT_GE(f.cursor(), 38u);
    f.d.press(ImGuiKey_Home);
    f.d.press_at({r.Min.x + 1, r.GetCenter().y});
    EXPECT_EQ(f.cursor(), 0u);
}

TEST(Editor, MultiLineGrowsToItsCapThenScrollsInside) {
    EditFixture f;
    f.options.multiline = true;
    f.options.enter = kit::EnterKey::NewLine;
    f.options.width = 300;
    f.options.max_height = 100;
    f.d.frame();
    const float one_row = f.entry().rect.GetHeight();
    EXPECT_GT(one_row, 10.f);
    f.focus();
    f.d.type_text("1");
    float last = one_row;
    for (int i = 2; i <= 12; ++i) {
        f.d.press(ImGuiKey_Enter);
        f.d.type_text(std::to_string(i));
        f.d.settle();
        const float h = f.entry().rect.GetHeight();
        EXPECT_GE(h, last);
        EXPECT_LE(h, 100.f);
        last = h;
    }
    EXPECT_EQ(last, 100.f);
    // Up from the last row moves the cursor a row up.
    const std::size_t end = f.cursor();
    f.d.press(ImGuiKey_UpArrow);
    EXPECT_LT(f.cursor(), end);
    f.d.press(ImGuiKey_DownArrow);
    EXPECT_EQ(f.cursor(), end);
}

TEST(Editor, LongWordsWrapAndVerticalKeysFollowTheRows) {
    EditFixture f;
    f.options.multiline = true;
    f.options.width = 120;
    f.text = "aaaa bbbb cccc dddd eeee ffff gggg";
    f.d.frame();
    const float h = f.entry().rect.GetHeight();
    f.focus();
    f.d.press(ImGuiKey_Home, kit::k_command);
    f.d.press(ImGuiKey_DownArrow);
    const std::size_t second_row = f.cursor();
    EXPECT_GT(second_row, 0u) << "the text did not wrap into rows";
    EXPECT_LT(second_row, f.text.size());
    f.d.press(ImGuiKey_UpArrow);
    EXPECT_EQ(f.cursor(), 0u);
    EXPECT_GT(h, 30.f);
}

TEST(Editor, TabMovesToTheNextEdit) {
    test::Driver d;
    kit::set_caret_blink(0);
    std::string a, b;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        kit::field_with(kit::id_of("first"), a, "First", 40);
        kit::field_with(kit::id_of("second"), b, "Second", 40);
        kit::end_screen();
    });
    d.frame();
    ASSERT_TRUE(d.click("First"));
    d.type_text("1");
    d.press(ImGuiKey_Tab);
    d.frame();
    d.type_text("2");
    EXPECT_EQ(a, "1");
    EXPECT_EQ(b, "2");
}

}  // namespace
}  // namespace tarnwick
