/*
 * Checks how a palette is chosen, what it turns into, and that ImGui's style follows it. A name
 * and the system's light or dark report select an index in ACTIVE, and set_choice then rewrites
 * the toolkit style and asks for a repaint. ACTIVE, the stored system mode and the touch spacing
 * are global, so tests that change the choice or the spacing hold a Context, which puts ACTIVE and
 * the spacing back afterwards. The palette-to-visuals mapping and the colour arithmetic are
 * checked as plain values without a context.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "theme/color.hpp"
#include "theme/theme.hpp"
#include "base/repaint.hpp"

namespace tarnwick::theme {
namespace {

// A Dear ImGui context for style checks; fonts are not needed.
struct Context {
    Context() {
        // Taken before anything changes the palette, so the destructor can give the next test the
        // same one.
        saved = ACTIVE;
        ImGui::CreateContext();
        // With no file name ImGui neither reads nor writes its settings file, so runs leave
        // nothing behind for each other.
        ImGui::GetIO().IniFilename = nullptr;
    }
    ~Context() {
        ImGui::DestroyContext();
        // The index goes back before apply_visuals, which would otherwise apply the palette the
        // test left active. With no other context alive, these last steps run without a current
        // ImGui context and have to cope with that.
        ACTIVE = saved;
        set_touch_targets(false);
        apply_visuals();
    }
    std::uint8_t saved;
};

struct ChoiceRow {
    const char* name;
    SystemMode system;
    std::uint8_t expected;
};

TEST(ThemeChoice, NamesAndTheSystemReportPickThePalette) {
    // Names match exactly, so "Paper", "LIGHT", "midnight " and the empty name count as unknown
    // and follow the system just as "system" does: Light gives 1, Dark and Unknown give 0. A known
    // name ignores the system, as "light" under Dark still gives 1.
    const ChoiceRow rows[] = {
        {"midnight", SystemMode::Light, 0},  {"light", SystemMode::Dark, 1},
        {"graphite", SystemMode::Light, 2},  {"paper", SystemMode::Dark, 3},
        {"system", SystemMode::Light, 1},    {"system", SystemMode::Dark, 0},
        {"system", SystemMode::Unknown, 0},  {"Paper", SystemMode::Light, 1},
        {"Paper", SystemMode::Unknown, 0},   {"", SystemMode::Light, 1},
        {"midnight ", SystemMode::Light, 1}, {"LIGHT", SystemMode::Dark, 0},
    };
    Context ctx;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " / " + std::to_string(static_cast<int>(r.system)));
        EXPECT_EQ(choice_index(r.name, r.system), r.expected);
        // No row expects 200, so a set_choice that left the index alone would fail here even when
        // two neighbouring rows expect the same palette.
        ACTIVE = 200;
        set_choice(r.name, r.system);
        EXPECT_EQ(ACTIVE, r.expected);
        // Compares addresses, not colours: active() has to return the table's own entry, not an
        // equal copy.
        EXPECT_EQ(&active(), &PALETTES[r.expected]);
    }
}

TEST(ThemeChoice, WithoutAnArgumentFollowsTheStoredSystemMode) {
    Context ctx;
    // The stored mode alone changes no palette in this test's eyes; it is the set_choice call
    // after it that is expected to pick the mode up.
    set_system_mode(SystemMode::Light);
    set_choice("system");
    EXPECT_EQ(ACTIVE, 1);
    set_system_mode(SystemMode::Unknown);
    set_choice("system");
    EXPECT_EQ(ACTIVE, 0);
}

TEST(ThemeChoice, SwitchingRewritesTheToolkitColoursAndAsksForARepaint) {
    Context ctx;
    set_choice("midnight", SystemMode::Unknown);
    // The first set_choice may have left a repaint due. Without taking it here, the check after
    // the switch could pass on that older request.
    repaint::take_due(repaint::Clock::now());  // drop what earlier steps asked
    set_choice("paper", SystemMode::Unknown);
    EXPECT_TRUE(repaint::take_due(repaint::Clock::now()));
    // This is a reference to the live style, so the checks after the switch to graphite read the
    // new values through it without fetching it again.
    const ImGuiStyle& s = ImGui::GetStyle();
    // Packing both sides to 8 bits a channel compares the colours as drawn and ignores float
    // noise.
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_Text]), ImGui::ColorConvertFloat4ToU32(theme::to_style(PAPER.text)));
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_WindowBg]), ImGui::ColorConvertFloat4ToU32(theme::to_style(PAPER.popup_bg)));
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_ButtonActive]), ImGui::ColorConvertFloat4ToU32(theme::to_style(PAPER.accent_soft)));
    EXPECT_EQ(s.Colors[ImGuiCol_ChildBg].w, 0.f) << "panels let the ambient background through";
    set_choice("graphite", SystemMode::Unknown);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_Text]), ImGui::ColorConvertFloat4ToU32(theme::to_style(GRAPHITE.text)));
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_ButtonActive]), ImGui::ColorConvertFloat4ToU32(theme::to_style(GRAPHITE.accent_solid)));
    EXPECT_FLOAT_EQ(s.WindowRounding, 22);
    EXPECT_FLOAT_EQ(s.PopupRounding, 12);
    EXPECT_FLOAT_EQ(s.FrameRounding, 12);
}

TEST(ThemeVisuals, WidgetStatesFollowThePalette) {
    for (const Palette* p : {&MIDNIGHT, &LIGHT, &GRAPHITE, &PAPER}) {
        const Visuals v = visuals_for(*p);
        EXPECT_EQ(v.dark, p->dark);
        EXPECT_EQ(v.override_text, p->text);
        EXPECT_EQ(v.noninteractive, (WidgetVisuals{p->surface, p->surface, {1, p->border}, {1, p->text_muted}, 12}));
        EXPECT_EQ(v.inactive, (WidgetVisuals{p->control_bg, p->control_bg, {1, p->border}, {1, p->text}, 12}));
        EXPECT_EQ(v.hovered,
                  (WidgetVisuals{p->control_hover_bg, p->control_hover_bg, {1, p->border_strong}, {1, p->text}, 12}));
        // A pressed widget is the one state that takes a different palette field by brightness:
        // the solid accent on dark palettes, the soft one on light ones. The style test above sees
        // the same split between graphite and paper.
        const Rgba pressed = p->dark ? p->accent_solid : p->accent_soft;
        EXPECT_EQ(v.active, (WidgetVisuals{pressed, pressed, {1, p->accent_line}, {1, p->text}, 12}));
        EXPECT_EQ(v.open, v.hovered);
        EXPECT_EQ(v.selection_bg, p->accent_glow);
        EXPECT_EQ(v.selection_stroke, (Stroke{1, p->accent_text}));
        EXPECT_EQ(v.hyperlink, p->accent_text);
        EXPECT_EQ(v.faint_bg, p->surface);
        EXPECT_EQ(v.extreme_bg, p->popup_bg);
        EXPECT_EQ(v.code_bg, p->control_bg);
        EXPECT_EQ(v.warn_fg, p->warning);
        EXPECT_EQ(v.error_fg, p->danger);
        EXPECT_EQ(v.window_fill, p->popup_bg);
        EXPECT_EQ(v.window_stroke, (Stroke{1, p->border_strong}));
        EXPECT_EQ(v.window_shadow, (Shadow{0, 18, 50, 0, p->shadow}));
        EXPECT_EQ(v.popup_shadow, v.window_shadow);
        EXPECT_EQ(v.panel_fill, TRANSPARENT);
    }
}

TEST(ThemeSpacing, PhoneSpacingSurvivesAThemeChange) {
    Context ctx;
    apply_visuals();
    set_touch_targets(true);
    // In order: item spacing x and y, frame padding x and y, and the interaction height, as the
    // style checks below show.
    EXPECT_EQ(spacing(), (Spacing{8, 8, 14, 10, 40}));
    // A theme change rewrites the style, so it has to use the touch spacing again instead of
    // falling back to the desktop values.
    set_choice("light", SystemMode::Unknown);
    const ImGuiStyle& s = ImGui::GetStyle();
    EXPECT_FLOAT_EQ(s.ItemSpacing.y, 8);
    EXPECT_FLOAT_EQ(s.FramePadding.x, 14);
    EXPECT_FLOAT_EQ(s.FramePadding.y, 10);
    EXPECT_FLOAT_EQ(spacing().interact_height, 40);
    set_touch_targets(false);
    EXPECT_EQ(spacing(), (Spacing{8, 5, 12, 6, 28}));
    // No apply_visuals call comes between, so set_touch_targets has to update the style itself.
    EXPECT_FLOAT_EQ(s.ItemSpacing.y, 5);
}

TEST(Colours, ScalingMixingAndConversion) {
    // The factor applies to all four bytes, alpha included, as premultiplied colours need: 80 60
    // 40 20 becomes 40 30 20 10.
    EXPECT_EQ(scaled(hex(0x80604020), 0.5f), hex(0x40302010));
    EXPECT_EQ(scaled(hex(0xc0a08010), 1.6f), hex(0xffffcd1a));  // 192*1.6 clamps, 128*1.6=204.8
    EXPECT_EQ(scaled(hex(0x03030303), 0.5f), hex(0x02020202));  // 1.5 rounds up
    // Halfway from 0 to 255 is 127.5, which rounds up to 128, or 0x80.
    EXPECT_EQ(mix(hex(0x000000ff), hex(0xff0000ff), 0.5f), hex(0x800000ff));
    // Factors outside 0 to 1 are clamped, so -1 gives the first colour and 2 the second.
    EXPECT_EQ(mix(hex(0x102030ff), hex(0xffffffff), -1.f), hex(0x102030ff));
    EXPECT_EQ(mix(hex(0x102030ff), hex(0xffffffff), 2.f), hex(0xffffffff));
    // Premultiplied white at 50 % becomes straight white at alpha 128.
    EXPECT_EQ(theme::to_draw(hex(0x80808080)), IM_COL32(255, 255, 255, 128));
    EXPECT_EQ(theme::to_draw(hex(0x09090909)), IM_COL32(255, 255, 255, 9));
    // Each channel is divided by alpha and rounded: 0x3e is 62, and 62 * 255 / 128 = 123.5 gives
    // 124; 54 gives 107.6, so 108; 120 gives 239.
    EXPECT_EQ(theme::to_draw(hex(0x3e367880)), IM_COL32(124, 108, 239, 128));
    // With alpha zero there is nothing to divide by, and the result is plain 0.
    EXPECT_EQ(theme::to_draw(TRANSPARENT), 0u);
}

}  // namespace
}  // namespace tarnwick::theme
