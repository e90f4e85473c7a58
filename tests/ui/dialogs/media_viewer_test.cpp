// The media viewer: the picture's size from its decoded (upright) texture,
// and, drawn by the dialog layer in the headless driver, the preview asked
// for with the original, Save through the save dialog, and closing by
// Escape, the backdrop or the close button but not by a click inside.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/fake_dialogs.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "kit/colour.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/dialogs/media_viewer.hpp"

namespace tarnwick {
namespace {

TEST(MediaViewer, ThePictureTakesItsTexturesShapeIsCappedAndNeverEnlarged) {
    struct Case {
        const char* what;
        ImVec2 texture;
        // With a known size the picture may grow past its texture: 300 x 400 becomes 432 x 576,
        // which is 1.44 times the texture. Without one the texture's own size is the ceiling, so
        // 200 x 100 stays as it is.
        std::optional<float> known;
        ImVec2 room;
        ImVec2 want;
    };
    const std::vector<Case> cases = {
        {"a large original fits the height", {4000, 3000}, 4000, {872, 576}, {768, 576}},
        {"a preview stands in at the original's size", {400, 300}, 4000, {872, 576}, {768, 576}},
        {"a small picture keeps its size", {200, 100}, std::nullopt, {872, 576}, {200, 100}},
        {"a rotated photo keeps the upright shape", {300, 400}, 4000, {872, 576}, {432, 576}},
        {"the width limits a wide picture", {2000, 500}, std::nullopt, {600, 576}, {600, 150}},
    };
    for (const auto& c : cases) {
        const ImVec2 got = ui::dialogs::viewer_picture_size(c.texture, c.known, c.room);
        EXPECT_NEAR(got.x, c.want.x, 0.01) << c.what;
        EXPECT_NEAR(got.y, c.want.y, 0.01) << c.what;
    }
}

class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        theme::set_touch_targets(false);
        protocol::FileRef f;
        f.id = 9;
        f.filename = "beach.jpg";
        f.mime = "image/jpeg";
        f.width = 4000;
        f.height = 3000;
        h.app.viewer = f;
        // Only the dialog layer is drawn here, not the router. The viewer is already set when the
        // three frames run, so each test begins with it on screen.
        d.set_screen([this] { ui::dialogs::show(h.app, h.ctx); });
        d.frames(3);
    }
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : h.net.sent()) out.push_back(test::describe_command(c));
        return out;
    }
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1280, 800}};
    test::FakeDialogs dialogs;
};

TEST_F(Viewer, ItAsksForThePreviewAndTheOriginalOnceAndSavesThroughTheDialog) {
    d.frames(2);
    // Five frames have passed by now, and comparing the whole list catches a request repeated by a
    // later frame as well as a missing one.
    EXPECT_EQ(sent(), (std::vector<std::string>{"Rest:Image:9", "Rest:Image:9:original"}));
    EXPECT_TRUE(d.find("beach.jpg"));
    h.app.images[9] = std::make_shared<app::TexturePicture>(1, 400, 300, nullptr);
    d.frames(2);
    ASSERT_TRUE(d.find(ui::kit::id_of("media-picture")));
    // The texture is only 300 high, so a height of 576 shows that the dimensions in the FileRef
    // are used, not those of the preview.
    EXPECT_NEAR(d.find(ui::kit::id_of("media-picture"))->rect.GetHeight(), 576, 0.5);
    ASSERT_TRUE(d.click("Save"));
    ASSERT_EQ(dialogs.saved.size(), 1u);
    EXPECT_EQ(dialogs.saved[0].title, "Save attachment");
    EXPECT_TRUE(h.app.viewer) << "saving does not close the viewer";
    d.press_at(d.find(ui::kit::id_of("media-picture"))->rect.GetCenter());
    EXPECT_TRUE(h.app.viewer) << "a click inside does not close it";
    d.press(ImGuiKey_Escape);
    EXPECT_FALSE(h.app.viewer);
}

TEST_F(Viewer, TheBackdropAndTheCloseButtonClose) {
    d.press_at({10, 10});
    EXPECT_FALSE(h.app.viewer);
    // An empty FileRef is enough to reopen the viewer: what counts is that the optional holds a
    // value, not that a picture can be shown.
    h.app.viewer = protocol::FileRef{};
    d.frames(2);
    ASSERT_TRUE(d.click("Close"));
    EXPECT_FALSE(h.app.viewer);
}

TEST_F(Viewer, TheFrameCastsTheDialogsShadowEighteenPointsDown) {
    const theme::Palette& p = theme::active();
    const ImU32 border = ui::kit::to_draw(p.border_strong);
    // The outer rim of the shadow has the shadow's colour with alpha zero, so masking the alpha
    // out gives the exact vertex colour to look for.
    const ImU32 faded = ui::kit::to_draw(p.shadow) & ~IM_COL32_A_MASK;
    // Both boxes start inside out, so the first Add sets the minimum and the maximum. If no vertex
    // matches, Min stays above Max and the two assertions after the loop stop the test.
    ImRect frame(ImVec2{1e9f, 1e9f}, ImVec2{-1e9f, -1e9f}), shade = frame;
    for (const ImDrawList* list : ImGui::GetDrawData()->CmdLists)
        for (const ImDrawVert& v : list->VtxBuffer) {
            if (v.col == border) frame.Add(v.pos);
            if (v.col == faded) shade.Add(v.pos);
        }
    ASSERT_LT(frame.Min.x, frame.Max.x) << "no frame border";
    ASSERT_LT(shade.Min.x, shade.Max.x) << "no shadow";
    // The shadow's faded edge: the frame moved 18 down, grown by half the blur of 50.
    EXPECT_NEAR(shade.Min.x, frame.Min.x - 25, 1.5f);
    EXPECT_NEAR(shade.Max.x, frame.Max.x + 25, 1.5f);
    // Blur and offset partly cancel at the top, where the shade reaches 7 above the frame, and add
    // up at the bottom, where it reaches 43 below.
    EXPECT_NEAR(shade.Min.y, frame.Min.y + 18 - 25, 1.5f);
    EXPECT_NEAR(shade.Max.y, frame.Max.y + 18 + 25, 1.5f);
}

}  // namespace
}  // namespace tarnwick
