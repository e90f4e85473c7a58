// A real window drawing a gallery of the toolkit's pieces (panels, rows,
// scroll area with its overlay bar, popup, modal, layers, opacity, spinner),
// saved as a screenshot for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/fonts.hpp"
#include "shell/shell.hpp"
#include "support/kit_fixtures.hpp"
#include "support/screenshot.hpp"
#include "kit/anim.hpp"
#include "kit/colour.hpp"
#include "kit/layout.hpp"
#include "kit/overlay.hpp"
#include "kit/panels.hpp"
#include "kit/scroll.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;
using test::fixture_button;
using test::fixture_label;

// Runs one application object for five frames in a real 960 by 640 window, then checks the last
// frame loosely and writes it to kit_gallery.png. Each frame rebuilds the whole scene in a fixed
// order: the background, the header, bottom bar, side list and central area between begin_screen
// and end_screen, then the popup, the modal and two clipped layers. The two open flags carry over
// from frame to frame, and the test reads them at the end. The checks catch a nearly flat picture
// or a closed overlay, while a misplaced piece shows only to someone looking at the image.
constexpr kit::Rgba k_bg = kit::rgba(0x0a0918ff);
constexpr kit::Rgba k_surface = kit::rgba(0x1b1838ff);
constexpr kit::Rgba k_popup = kit::rgba(0x15132eff);
constexpr kit::Rgba k_border = kit::rgba(0x29292929);
constexpr kit::Rgba k_accent = kit::rgba(0x7b5cffff);
constexpr kit::Rgba k_text = kit::rgba(0xecebf7ff);

kit::Frame framed(kit::Rgba fill, float margin, float rounding = 0) {
    return {fill, kit::rgba(0x29292929), 1.f, kit::Margin::all(margin), rounding};
}

// The space is allocated first because the rectangle it returns places all the drawing. The width
// is the text plus 20, so text starting 10 in has equal room on both sides: a 60 wide word gets an
// 80 wide chip. No id is taken, so repeated words such as "the" are fine.
void chip(std::string_view text) {
    ImVec2 t = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    ImRect r = kit::allocate({t.x + 20, 26});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // A radius of 13 is half the height of 26, which makes the ends full half circles.
    dl->AddRectFilled(r.Min, r.Max, kit::to_draw(kit::rgba(0x14112729)), 13);
    dl->AddRect(r.Min, r.Max, kit::to_draw(k_accent), 13);
    // Both ends of the text are passed because a string_view need not end in a zero byte.
    dl->AddText({r.Min.x + 10, r.GetCenter().y - t.y * 0.5f}, kit::to_draw(k_text), text.data(),
                text.data() + text.size());
}

struct Gallery final : shell::Application {
    bool popup_open = true;
    bool modal_open = true;
    int frame = 0;

    void logic(shell::Shell&) override {}

    void ui(shell::Shell&) override {
        ++frame;
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        kit::layer_list(kit::Layer::Background)
            ->AddRectFilled(vp->Pos, {vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y}, kit::to_draw(k_bg));
        kit::begin_screen(kit::id_of("screen"));

        // Header: title on the left, actions right to left.
        kit::begin_panel(kit::id_of("header"), kit::Side::Top, framed(kit::rgba(0x0706108c), 12));
        const float header_top = ImGui::GetCursorScreenPos().y;
        fixture_label("Toolkit gallery");
        // The title has moved the cursor down; going back to the saved height puts the actions on
        // the title's line instead of below it.
        ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, header_top});
        kit::begin_row(kit::id_of("header-actions"), kit::RowLayout::RightToLeft, {.spacing = 8, .height = 30});
        fixture_button("Settings");
        // The rectangle is kept past the end of the row because the popup is placed against it
        // later in the same frame.
        ImRect anchor = fixture_button("Menu").rect;
        kit::spinner(18, k_accent);
        kit::end_row();
        kit::end_panel();

        // Bottom bar, sized by its content.
        kit::begin_panel(kit::id_of("status"), kit::Side::Bottom, framed(kit::rgba(0x25111426), 10));
        kit::begin_row(kit::id_of("status-row"), kit::RowLayout::Centred, {.spacing = 12, .height = 26});
        fixture_label("Connection lost");
        fixture_button("Retry", {70, 26});
        kit::end_row();
        kit::end_panel();

        // Side list, as wide as its widest entry.
        kit::begin_panel(kit::id_of("side-list"), kit::Side::Left, framed(k_surface, 12));
        for (const char* name : {"general", "random", "design-reviews", "ops"}) {
            fixture_label(std::string("# ") + name);
            kit::space(6);
        }
        {
            // The fade lasts as long as this object, so the inner block keeps it to one label.
            kit::Opacity faded(0.35f);
            fixture_label("# archived (faded)");
        }
        kit::end_panel();

        // Central: wrapping chips above a scroll area.
        kit::begin_central(kit::id_of("central"), {.margin = kit::Margin::all(16)});
        kit::begin_row(kit::id_of("chips"), kit::RowLayout::Wrapping, {.spacing = 6});
        for (const char* c : {"wrapping", "rows", "of", "chips", "that", "continue", "on", "the", "next", "line",
                              "when", "they", "do", "not", "fit", "in", "the", "width", "left"})
            chip(c);
        kit::end_row();
        kit::space(10);
        kit::ScrollOptions so;
        // Forty rows of 28 need at least 1120 of height against a limit of 300, so the area has to
        // scroll, and the picture shows the last messages, not the first.
        so.stick_to_end = true;
        so.max_height = 300;
        so.bar = kit::rgba(0xa9a4c9ff);
        kit::begin_scroll(kit::id_of("messages"), so);
        for (int i = 0; i < 40; ++i) {
            ImRect r = kit::allocate({kit::available().x, 28});
            ImDrawList* dl = ImGui::GetWindowDrawList();
            // Each row reserves 28 but fills 24, leaving a gap of 4 before the next.
            dl->AddRectFilled(r.Min, {r.Max.x, r.Max.y - 4}, kit::to_draw(i % 2 ? k_surface : kit::rgba(0x0e0e0e0e)), 6);
            std::string text = "Message " + std::to_string(i + 1) + " (the list sticks to its end)";
            dl->AddText({r.Min.x + 10, r.Min.y + 4}, kit::to_draw(k_text), text.c_str());
        }
        kit::end_scroll();
        kit::end_central();
        kit::end_screen();

        // Popup anchored to "Menu".
        if (popup_open) {
            kit::begin_popup(kit::id_of("menu-popup"), kit::place_popup(anchor, {180, 120}), framed(k_popup, 6, 12));
            fixture_button("Mark all as read", {170, 30});
            fixture_button("Leave room", {170, 30});
            // The flag is cleared only after end_popup, so begin and end stay paired in the
            // closing frame and the popup is skipped from the next one.
            if (kit::end_popup(anchor).close) popup_open = false;
        }
        // A modal over a light backdrop, off to the right so the rest shows.
        if (modal_open) {
            kit::ModalOptions mo;
            mo.width = 300;
            // In a 960 by 640 viewport this is x 620, y 310; with a width of 300 the modal ends 40
            // short of the right edge.
            mo.pos = ImVec2{vp->Size.x - 340, vp->Size.y - 330};
            mo.backdrop = kit::rgba(0x00000040);
            mo.frame = framed(k_popup, 18, 22);
            kit::begin_modal(kit::id_of("confirm"), mo);
            fixture_label("Leave \"design-reviews\"?");
            kit::space(10);
            kit::begin_row(kit::id_of("confirm-buttons"), kit::RowLayout::RightToLeft, {.spacing = 8});
            fixture_button("Leave");
            fixture_button("Cancel");
            kit::end_row();
            if (kit::end_modal().close) modal_open = false;
        }
        // Foreground and tooltip layers, each clipped to its own rectangle.
        {
            ImRect clip({vp->Size.x - 300, 200}, {vp->Size.x - 60, 230});
            kit::Clip c(kit::layer_list(kit::Layer::Foreground), clip);
            // The fill overruns the clip by 40 at the sides and 10 above and below, so a working
            // clip leaves a 240 by 30 block with square corners, the rounded ones being cut off.
            c.list->AddRectFilled({clip.Min.x - 40, clip.Min.y - 10}, {clip.Max.x + 40, clip.Max.y + 10},
                                  kit::to_draw(kit::rgba(0x34d399ff)), 8);
            c.list->AddText({clip.Min.x + 8, clip.Min.y + 6}, kit::to_draw(kit::k_black), "foreground layer (clipped)");
        }
        {
            ImRect clip({vp->Size.x - 300, 236}, {vp->Size.x - 60, 260});
            kit::Clip c(kit::layer_list(kit::Layer::Tooltip), clip);
            c.list->AddRectFilled(clip.Min, clip.Max, kit::to_draw(kit::rgba(0x1b1838ff)), 6);
            c.list->AddText({clip.Min.x + 8, clip.Min.y + 4}, kit::to_draw(k_text), "tooltip layer");
        }
    }
};

TEST(Window, DrawsTheToolkitGallery) {
    std::string error;
    auto options = shell::default_options();
    options.width = 960;
    options.height = 640;
    auto shell = shell::Shell::open(options, error);
    ASSERT_TRUE(shell) << error;
    shell::add_inter(15.f, 400);
    Gallery app;
    // The fifth frame (i = 4) is drawn but not presented, and it is the one read_pixels then
    // reads.
    for (int i = 0; i < 5; ++i) shell->frame(app, /*present=*/i < 4);
    // No input is sent, so neither overlay should ask to close. Nothing sets a flag back to true,
    // so a close in any of the five frames shows here.
    EXPECT_TRUE(app.popup_open);
    EXPECT_TRUE(app.modal_open);
    int w = 0, h = 0;
    auto px = shell->read_pixels(w, h);
    // This does not stop the test, so a flat picture is still saved for inspection.
    EXPECT_GT(test::distinct_colours(px), 16) << "the window is nearly flat";
    auto path = test::screenshot_dir() + "/kit_gallery.png";
    // This one must stop the test: file_size throws when the file does not exist.
    ASSERT_TRUE(test::write_png(path, px, w, h, error)) << error;
    EXPECT_GT(std::filesystem::file_size(path), 5000u);
}

}  // namespace
}  // namespace tarnwick
