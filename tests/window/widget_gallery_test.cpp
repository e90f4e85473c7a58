// Every widget of the kit in each of the four palettes, in a real window,
// saved for a person to look at (build/screenshots/widget_gallery.png).
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <string>

#include "icons/gl_texture.hpp"
#include "shell/shell.hpp"
#include "support/screenshot.hpp"
#include "theme/fonts.hpp"
#include "theme/painters.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/theme.hpp"
#include "ui/sign_in/brand_tile.hpp"
#include "kit/avatars.hpp"
#include "kit/badges.hpp"
#include "kit/buttons.hpp"
#include "kit/cards.hpp"
#include "kit/editor.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/layout.hpp"
#include "kit/menu_row.hpp"
#include "kit/new_chip.hpp"
#include "kit/panels.hpp"
#include "kit/segmented.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "kit/toggles.hpp"
#include "kit/tool_ink.hpp"
#include "ui/link.hpp"
#include "ui/modal_title.hpp"
#include "ui/splash/splash.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;
using icons::Icon;

// Draws the kit's widgets four times in one window, a quadrant per palette, and saves the result
// as one picture; then draws the opening splash once per palette in the same window. Gallery walks
// the quadrants, switches theme::ACTIVE for each and calls left_column and right_column, which
// read their colours from the active palette. Text and toggle values live in a State per palette,
// and the avatars share one picture source. The names here are indexed by palette number, for the
// captions and for the splash file names.
const char* const k_names[] = {"midnight", "light", "graphite", "paper"};

// A 2:1 picture (a horizontal gradient with a dark centre square) for the
// round picture: the circle shows its centred square.
struct Pictures final : kit::PictureSource {
    // Empty until a texture has been made; after a failed attempt it stays empty, so the next
    // request tries again.
    std::optional<kit::Picture> picture;
    // Makes the texture on the first request and not at construction: the global below is
    // constructed before any window is open, and a GL texture needs a current context. The path is
    // ignored.
    void request(std::string_view) override {
        if (picture) return;
        icons::Image img;
        img.width = 96;
        img.height = 48;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                // The dark spot is a disc around (48, 24): a squared distance below 300 reaches 17
                // pixels, so on row 24 it covers x from 31 to 65. That lies well inside columns 24
                // to 71, the centred square of a 96 by 48 picture.
                const bool centre = x >= 24 && x < 72 && (x - 48) * (x - 48) + (y - 24) * (y - 24) < 300;
                // Red rises from 0 at x = 0 to 255 at x = 95 while blue falls by the same amount,
                // so a picture that is mirrored or not cropped to its centre shows at a glance.
                const auto t = static_cast<unsigned char>(x * 255 / (img.width - 1));
                img.rgba.insert(img.rgba.end(), {centre ? (unsigned char)30 : t, (unsigned char)(centre ? 30 : 140),
                                                 static_cast<unsigned char>(centre ? 60 : 255 - t), 255});
            }
        std::string error;
        if (auto tex = icons::gl_texture_maker().create(img, error)) picture = kit::Picture{*tex, {96, 48}};
    }
    // Gives the same picture for every path, and nothing before a request has succeeded.
    std::optional<kit::Picture> find(std::string_view) const override { return picture; }
};
Pictures g_pictures;

// The fields and toggles edit these values in place, so they have to outlive the frame. Each
// palette has its own set, which keeps an edit in one quadrant out of the others.
struct State {
    std::string search, email = "ann@example.com", password = "hunter22",
                note = "A longer note that wraps over several rows of the multi-line edit, then keeps going.";
    bool on = true, off = false, checked = true, unchecked = false;
};

// The same widgets are laid out four times within one screen, so each explicit id is mixed with
// the palette index; without it the four email fields, for example, would share one id and with it
// their focus.
void left_column(int i, State& s) {
    const theme::Palette& p = theme::active();
    kit::begin_row(kit::id_of(kit::id_of("brand"), "palette", i), kit::RowLayout::LeftToRight, {.spacing = 10, .height = 40});
    ui::brand_tile(36);
    kit::brand_word(24);
    kit::text_line(k_names[i], p.text_faint, 13, 400, 120);
    kit::end_row();
    kit::space(6);
    kit::begin_row(kit::id_of(kit::id_of("buttons"), "palette", i), kit::RowLayout::LeftToRight, {.spacing = 8, .height = 40});
    kit::primary(Icon::Send, "Send", false, 40, 0, true);
    // The last argument is the enabled flag: the same button as the one before, shown in its
    // disabled look.
    kit::primary(std::nullopt, "Disabled", false, 40, 0, false);
    kit::secondary(Icon::Plus, "Invite", false, 40, 0, p.text);
    kit::end_row();
    kit::space(4);
    kit::begin_row(kit::id_of(kit::id_of("buttons-small"), "palette", i), kit::RowLayout::LeftToRight,
                   {.spacing = 8, .height = 36});
    kit::primary(Icon::Check, "Small", false, 32, 0, true);
    kit::secondary(std::nullopt, "Cancel", false, 32, 0, p.text);
    kit::danger("Delete", false, 32, 0);
    kit::end_row();
    kit::space(6);
    kit::field_with(kit::id_of(kit::id_of("search"), "palette", i), s.search, "Search emoji", 36, Icon::Search, 255);
    kit::space(4);
    kit::field_with(kit::id_of(kit::id_of("email"), "palette", i), s.email, "Email or username", 44, Icon::Mail, 12);
    kit::space(4);
    kit::field_with(kit::id_of(kit::id_of("password"), "palette", i), s.password, "Password", 44, Icon::Lock, 12, true);
    kit::space(4);
    kit::EditOptions note;
    note.multiline = true;
    note.colour = p.text;
    note.hint_colour = p.text_faint;
    note.font_size = 14;
    note.min_rows = 2;
    note.max_height = 56;
    note.enter = kit::EnterKey::KeepsFocus;
    kit::edit_text(kit::id_of(kit::id_of("note"), "palette", i), s.note, note);
    kit::space(6);
    kit::switch_(s.on, "Keep running in the notification area");
    kit::switch_(s.off, "Start at login");
    kit::begin_row(kit::id_of(kit::id_of("checks"), "palette", i), kit::RowLayout::LeftToRight, {.spacing = 10, .height = 24});
    kit::checkbox(s.checked);
    kit::checkbox(s.unchecked);
    // One digit and three, to show how the pill's width copes with both.
    kit::pill_count(7, p.accent_solid, kit::k_white);
    kit::pill_count(250, p.danger_soft, p.danger);
    ui::link("Privacy policy", 13, p.accent_text);
    kit::end_row();
    kit::space(6);
    // The segments cover the cases side by side: a small count, a large one without an icon, and a
    // count of zero.
    const kit::Segment segs[] = {{"Chats", 3, Icon::Message}, {"Rooms", 250, std::nullopt}, {"Contacts", 0, Icon::Users}};
    kit::segmented(segs, 0, 36, 13.5f);
}

void right_column(int i) {
    const theme::Palette& p = theme::active();
    ui::modal_title("Invite people");
    kit::begin_row(kit::id_of(kit::id_of("tools"), "palette", i), kit::RowLayout::LeftToRight, {.spacing = 6, .height = 36});
    kit::tool_ink(Icon::Pin, false, std::nullopt, 36);
    kit::tool_ink(Icon::Search, true, std::nullopt, 36);
    kit::tool_ink(Icon::Tasks, false, "Tasks", 36, std::nullopt, kit::ToolBadge{4, false});
    kit::tool_ink(Icon::Bell, false, std::nullopt, 36, std::nullopt, kit::ToolBadge{120, true});
    kit::end_row();
    kit::space(8);
    // A popup-like card of menu rows.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The card is painted straight into the draw list, which leaves the layout cursor where it
    // was. The rows get a region inset by 6 on each side, 208 by 78 inside 220 by 90, and the
    // cursor is then set by hand to 12 below the card.
    const ImRect menu(at, {at.x + 220, at.y + 90});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    kit::fill_rect(dl, menu, 12, p.popup_bg);
    kit::stroke_inside(dl, menu, 12, 1, p.border_strong);
    ImGui::SetCursorScreenPos({at.x + 6, at.y + 6});
    kit::begin_region(kit::id_of(kit::id_of("menu"), "palette", i), {{at.x + 6, at.y + 6}, {at.x + 214, at.y + 84}});
    kit::menu_row(Icon::Copy, "Copy text", false);
    kit::menu_row(Icon::Trash, "Delete message", true);
    kit::end_region();
    ImGui::SetCursorScreenPos({at.x, menu.Max.y + 12});
    // A card with a heading, a rule and fitted lines.
    const ImVec2 c0 = ImGui::GetCursorScreenPos();
    const ImRect card(c0, {c0.x + kit::available().x - 4, c0.y + 176});
    kit::card_at(kit::id_of(kit::id_of("card"), "palette", i), card, 14, [&] {
        kit::card_heading(Icon::Users, "Members");
        kit::rule();
        const char* names[] = {"Ann Lee", "Bo", "Chiara Rossi-Lombardi"};
        const char* keys[] = {"db-1", "db-2", "db-3"};
        for (int k = 0; k < 3; ++k) {
            // Taken before the row begins, while the cursor is still at the left edge: the cursor
            // plus the free width is the right edge of the card's content, where the chip is
            // painted.
            const float right = ImGui::GetCursorScreenPos().x + kit::available().x;
            kit::begin_row(kit::id_of(kit::id_of("member"), "row", k), kit::RowLayout::LeftToRight,
                           {.spacing = 8, .height = 28});
            const ImRect pic = kit::allocate({24, 24});
            kit::paint_initials(ImGui::GetWindowDrawList(), pic, keys[k], names[k]);
            kit::text_line(names[k], p.text, 14, 500, 150);
            if (k == 0) kit::paint_new_chip(ImGui::GetWindowDrawList(), right, pic.GetCenter().y);
            kit::end_row();
        }
    });
    // Places the cursor from the card's own rectangle, so what follows does not depend on how much
    // of its fixed height the content used.
    ImGui::SetCursorScreenPos({c0.x, card.Max.y + 16});
    kit::begin_row(kit::id_of(kit::id_of("round"), "palette", i), kit::RowLayout::LeftToRight, {.spacing = 18});
    ui::round_button(Icon::Mic, 52, p.control_bg, p.text, "Mute");
    ui::round_button(Icon::PhoneOff, 52, p.danger, kit::k_white, "End");
    ui::round_button(Icon::Speaker, 52, p.control_bg, p.text, "Speaker");
    kit::end_row();
    kit::space(8);
    // Reserves the whole strip once; the avatars are then painted at computed places and take no
    // layout space themselves.
    const ImRect avatars = kit::allocate({kit::available().x, 40});
    ImDrawList* adl = ImGui::GetWindowDrawList();
    kit::paint_avatar(g_pictures, adl, {avatars.Min, {avatars.Min.x + 40, avatars.Min.y + 40}}, "db-9", "Pic Ture",
                      "/avatars/9.png");
    const char* names[] = {"Ann Lee", "Bo", "Zoë Çelik", "", "Max"};
    for (int k = 0; k < 5; ++k) {
        // Circles 40 wide at a step of 48, starting after the picture avatar: k = 0 begins at 50
        // and k = 4 ends at 290 - 8 = 282. These have no picture path, so they show initials, one
        // of them from letters outside ASCII.
        const float x = avatars.Min.x + 50 + k * 48;
        kit::paint_avatar(g_pictures, adl, {{x, avatars.Min.y}, {x + 40, avatars.Min.y + 40}},
                          std::string("db-") + std::to_string(k + 20), names[k], std::nullopt);
    }
}

struct Gallery final : shell::Application {
    State states[4];
    int frame = 0;
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override {
        // Asked for in the first frame only, for the email field of palette 1 ("light"), so one
        // quadrant shows the focused look. The test checks later that the focus has lasted.
        if (frame++ == 0) kit::request_focus(kit::id_of(kit::id_of("email"), "palette", 1));
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        const float w = size.x / 2, h = size.y / 2;
        // The loop changes the global palette while drawing; it is put back at the end so that the
        // frame leaves no trace of it.
        const auto saved = theme::ACTIVE;
        kit::begin_screen(kit::id_of("screen"));
        for (int i = 0; i < 4; ++i) {
            theme::ACTIVE = static_cast<std::uint8_t>(i);
            // Column from i % 2, row from i / 2. At 1400 by 1100 a quadrant is 700 by 550, so
            // palette 2 starts at (0, 550); its left region runs from x = 20 to 385 and its right
            // one from 409 to 684.
            const float x0 = (i % 2) * w, y0 = (i / 2) * h;
            ImDrawList* dl = ImGui::GetWindowDrawList();
            theme::paint_ambient(dl, {x0, y0, x0 + w, y0 + h});
            kit::begin_region(kit::id_of(kit::id_of("left"), "palette", i), {{x0 + 20, y0 + 16}, {x0 + w * 0.55f, y0 + h - 10}});
            left_column(i, states[i]);
            kit::end_region();
            kit::begin_region(kit::id_of(kit::id_of("right"), "palette", i), {{x0 + w * 0.55f + 24, y0 + 16}, {x0 + w - 16, y0 + h - 10}});
            right_column(i);
            kit::end_region();
        }
        kit::end_screen();
        theme::ACTIVE = saved;
    }
};

struct Splash final : shell::Application {
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override { ui::draw_splash(); }
};

TEST(WidgetGallery, EveryWidgetInEveryPalette) {
    auto options = shell::default_options();
    options.width = 1400;
    options.height = 1100;
    std::string error;
    auto shell = shell::Shell::open(options, error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    // The focused field shows a caret; without blinking, the picture does not depend on the moment
    // it is taken.
    kit::set_caret_blink(0);
    Gallery app;
    // The app counts its own frames, so the focus request falls in the first of these five. The
    // last one is not presented and is the one read below.
    for (int i = 0; i < 5; ++i) shell->frame(app, i < 4);
    EXPECT_TRUE(kit::has_focus(kit::id_of(kit::id_of("email"), "palette", 1)));
    int w = 0, h = 0;
    auto px = shell->read_pixels(w, h);
    // A blank or barely painted window would have few colours; this and the file size are coarse
    // checks, and the look itself is left to a person.
    EXPECT_GT(test::distinct_colours(px), 48);
    auto path = test::screenshot_dir() + "/widget_gallery.png";
    ASSERT_TRUE(test::write_png(path, px, w, h, error)) << error;
    EXPECT_GT(std::filesystem::file_size(path), 20000u);

    // The opening splash in each palette.
    Splash splash;
    for (int p = 0; p < 4; ++p) {
        // Splash does not choose a palette itself, so it is set here before its frames are drawn.
        theme::ACTIVE = static_cast<std::uint8_t>(p);
        for (int i = 0; i < 4; ++i) shell->frame(splash, i < 3);
        px = shell->read_pixels(w, h);
        auto spath = test::screenshot_dir() + "/opening_" + k_names[p] + ".png";
        ASSERT_TRUE(test::write_png(spath, px, w, h, error)) << error;
    }
    // The palette is global to the process, so it goes back to the first one for whatever test
    // runs next.
    theme::ACTIVE = 0;
}

}  // namespace
}  // namespace tarnwick
