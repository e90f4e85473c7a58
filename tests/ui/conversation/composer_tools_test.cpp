// The composer's ways to bring files and emoji in, drawn by the router in
// the headless driver: Command+V with a picture or files on the clipboard
// adds them as waiting files and types nothing, with only text it pastes
// the text; the paperclip opens the file dialog (on a phone the attach
// menu, whose buttons open the dialog for their kind and close it); the
// face opens the emoji picker writing into the field.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/fake_clipboard.hpp"
#include "support/fake_dialogs.hpp"
#include "support/open_room.hpp"
#include "support/scratch_dir.hpp"
#include "ui/conversation/emoji_picker.hpp"
#include "ui/draw.hpp"
#include "kit/focus.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using ui::kit::id_of;

// Each test sets what the clipboard or the dialog will answer, acts through the driver, then reads
// the result from h.app. The fakes are not handed to the harness or the driver here; tests only
// fill in their answers and read what they recorded.
class ComposerTools : public ::testing::Test {
protected:
    // The room is opened before the first draw. The screen function draws h.app as it stands at
    // each frame, so a test may change the state directly between frames. The three frames lay the
    // widgets out before a test looks one up.
    void SetUp() override {
        test::open_general(h);
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        d.frames(3);
    }
    // A failed assertion here returns from this helper only, not from the test that called it.
    void focus_field() {
        ASSERT_TRUE(d.click(id_of("composer-field")));
        d.frame();
    }
    // Names come out in attachment order, so one comparison checks count, names and order
    // together.
    std::vector<std::string> waiting() {
        std::vector<std::string> out;
        for (const auto& a : h.app.attachments) out.push_back(a.file.name());
        return out;
    }
    test::AppHarness h{test::SignedIn::ada};
    test::FakeClipboard board;
    test::FakeDialogs dialogs;
    test::ScratchDir dir;
    test::Driver d{{1180, 780}};
};

TEST_F(ComposerTools, APastedPictureWaitsAsAFileAndTypesNothing) {
    // Text lies beside the picture, so the unchanged "see " below shows that the picture wins and
    // the text is not pasted as well.
    ImGui::SetClipboardText("the clipboard's text");
    // Two by two pixels at four bytes each make the 16 bytes.
    board.copied = platform::ClipboardPicture{2, 2, std::vector<std::uint8_t>(16, 200)};
    focus_field();
    d.type_text("see ");
    d.press(ImGuiKey_V, ui::kit::k_command);
    d.frames(2);
    ASSERT_EQ(h.app.attachments.size(), 1u);
    EXPECT_EQ(h.app.attachments[0].file.mime(), "image/png");
    EXPECT_EQ(h.app.composer_text, "see ");
    EXPECT_TRUE(d.find("1 file(s) attached \xE2\x80\x94 not sent yet"));
}

TEST_F(ComposerTools, PastedFilesWaitInTheirOrder) {
    test::write_text(dir.path / "a.txt", "a");
    test::write_text(dir.path / "b.txt", "bb");
    board.listed = std::vector<std::filesystem::path>{dir.path / "a.txt", dir.path / "b.txt"};
    focus_field();
    d.press(ImGuiKey_V, ui::kit::k_command);
    EXPECT_EQ(waiting(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(h.app.composer_text, "");
}

TEST_F(ComposerTools, WithOnlyTextOnTheClipboardTheFieldPastesIt) {
    ImGui::SetClipboardText("pasted words");
    focus_field();
    d.press(ImGuiKey_V, ui::kit::k_command);
    EXPECT_EQ(h.app.composer_text, "pasted words");
    EXPECT_TRUE(h.app.attachments.empty());
}

TEST_F(ComposerTools, WithoutTheFieldsFocusAPasteReadsNoClipboard) {
    // The picture is there so that a paste ignoring the focus would show up as an attachment; the
    // read count also rules out a look at the clipboard without one.
    board.copied = platform::ClipboardPicture{2, 2, std::vector<std::uint8_t>(16, 200)};
    d.press(ImGuiKey_V, ui::kit::k_command);
    EXPECT_EQ(board.reads, 0);
    EXPECT_TRUE(h.app.attachments.empty());
}

TEST_F(ComposerTools, ThePaperclipOpensTheFileDialogForSeveralFiles) {
    test::write_text(dir.path / "notes.txt", "n");
    // The answer must be set before the click, since the results are checked with no further frame
    // drawn.
    dialogs.open_answer = std::vector<std::filesystem::path>{dir.path / "notes.txt"};
    ASSERT_TRUE(d.click("Attach a file"));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0], (platform::OpenFileRequest{"Attach files", "", {}, true}));
    EXPECT_EQ(waiting(), (std::vector<std::string>{"notes.txt"}));
    EXPECT_FALSE(h.app.attach_open);
}

// The button text is both the label clicked and the test's name suffix, so it must be unique and
// made of letters and digits.
struct MenuCase {
    const char* button;
    platform::OpenFileRequest asked;
};

class AttachMenu : public ComposerTools, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(AttachMenu, OnAPhoneThePaperclipOpensTheMenuAndEachButtonItsDialog) {
    // A second driver draws the same state at 420 points wide; its frames must run before
    // h.app.narrow is checked, because the fixture has already drawn at 1180.
    test::Driver phone{{420, 780}};
    phone.set_screen([this] { ui::draw(h.app, h.ctx); });
    phone.frames(3);
    ASSERT_TRUE(h.app.narrow);
    ASSERT_TRUE(phone.click("Attach a file"));
    EXPECT_TRUE(dialogs.opened.empty()) << "no dialog before a kind is chosen";
    ASSERT_TRUE(h.app.attach_open);
    // The click only sets attach_open; the menu's buttons can be found once later frames have
    // drawn it.
    phone.frames(2);
    ASSERT_TRUE(phone.find("Attach"));
    ASSERT_TRUE(phone.click(GetParam().button));
    phone.frames(2);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0], GetParam().asked);
    EXPECT_FALSE(h.app.attach_open) << "the menu closes after its choice";
    EXPECT_FALSE(phone.find("Photo"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AttachMenu,
    ::testing::Values(
        MenuCase{"Photo",
                 {"Attach files", "Pictures", {"png", "jpg", "jpeg", "webp", "gif", "bmp", "heic"}, true}},
        MenuCase{"Video", {"Attach files", "Videos", {"mp4", "mov", "m4v", "webm", "mkv", "avi"}, true}},
        MenuCase{"File", {"Attach files", "", {}, true}}),
    [](const auto& info) { return std::string(info.param.button); });

TEST_F(ComposerTools, TheFaceOpensThePickerIntoTheFieldAndClosesItAgain) {
    // A target and a query left from earlier use, so the checks below prove that opening clears
    // both.
    h.app.emoji_target = "m-9";
    h.app.emoji_query = "old";
    ASSERT_TRUE(d.click("Emoji"));
    EXPECT_TRUE(h.app.emoji_open);
    EXPECT_FALSE(h.app.emoji_target) << "the picker writes into the composer";
    EXPECT_TRUE(h.app.emoji_query.empty());
    const auto* face = d.find(id_of("composer-emoji"));
    ASSERT_TRUE(face);
    EXPECT_EQ(h.app.emoji_anchor.min_x, face->rect.Min.x) << "the picker stands against the button";
    d.frames(2);
    ASSERT_TRUE(d.click(ui::chat::FALLBACK_EMOJI[1]));
    d.frames(1);
    EXPECT_EQ(h.app.composer_text, ui::chat::FALLBACK_EMOJI[1]);
    // The same button closes the picker, which is still open after the choice.
    ASSERT_TRUE(d.click("Emoji"));
    EXPECT_FALSE(h.app.emoji_open);
}

TEST_F(ComposerTools, OnAPhoneTheFaceSitsInTheFieldsRightEndAndLeavesTheFocusAlone) {
    test::Driver phone{{420, 780}};
    phone.set_screen([this] { ui::draw(h.app, h.ctx); });
    phone.frames(3);
    const auto* field = phone.find(id_of("composer-field"));
    const auto* face = phone.find(id_of("composer-emoji"));
    ASSERT_TRUE(field && face);
    // The face must start within the field's last 40 points or beyond: with a field ending at 400,
    // its left edge has to lie past 360.
    EXPECT_GT(face->rect.Min.x, field->rect.Max.x - 40) << "the face is not at the field's right end";
    ASSERT_TRUE(phone.click("Emoji"));
    phone.frames(2);
    EXPECT_TRUE(h.app.emoji_open);
    EXPECT_FALSE(ui::kit::has_focus(id_of("composer-field"))) << "the face gave the field the focus";
}

}  // namespace
}  // namespace tarnwick
