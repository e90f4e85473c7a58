/*
 * Derives the widget visuals from the active palette and copies them into Dear ImGui's style, with
 * the current visuals, spacing and system mode held in namespace-level variables. A theme name
 * becomes an index in `ACTIVE`; `apply_visuals` then rebuilds `g_visuals` from that palette and
 * writes the style if a context exists. Spacing takes its own path through `g_spacing`, so a
 * palette change and a layout change do not overwrite each other. `apply` joins both paths and
 * adds the fixed global style, and it needs a current context.
 */
#include "theme/theme.hpp"

#include <imgui.h>

#include "theme/fonts.hpp"
#include "base/repaint.hpp"

namespace tarnwick::theme {
namespace {

SystemMode g_system = SystemMode::Unknown;
// Built from MIDNIGHT so that `visuals()` has a full set of colours to return before
// `apply_visuals` first runs.
Visuals g_visuals = visuals_for(MIDNIGHT);
Spacing g_spacing{};

ImVec4 im(Rgba c) { return to_style(c); }

// Both fills are the same colour and both strokes are 1 wide. The radius 12 given here ends up as
// the frame, grab and child rounding in `write_visuals`.
WidgetVisuals widget(Rgba fill, Rgba border, Rgba fg) { return {fill, fill, {1, border}, {1, fg}, 12}; }

// Four of the five spacing values have a slot in Dear ImGui's style; `interact_height` has none
// and is available only through `spacing()`.
void write_spacing(ImGuiStyle& s, const Spacing& sp) {
    s.ItemSpacing = {sp.item_x, sp.item_y};
    s.FramePadding = {sp.button_x, sp.button_y};
}

// Dear ImGui's colour slots from the visuals; slots not named keep the base.
void write_visuals(ImGuiStyle& s, const Visuals& v) {
    // The base must come first: it rewrites the colour table and would wipe out the assignments
    // below if it ran after them.
    if (v.dark) ImGui::StyleColorsDark(&s);
    else ImGui::StyleColorsLight(&s);
    ImVec4* c = s.Colors;
    c[ImGuiCol_Text] = im(v.override_text);
    c[ImGuiCol_TextDisabled] = im(v.noninteractive.foreground.color);
    c[ImGuiCol_WindowBg] = im(v.window_fill);
    c[ImGuiCol_ChildBg] = im(v.panel_fill);
    c[ImGuiCol_PopupBg] = im(v.window_fill);
    c[ImGuiCol_Border] = im(v.window_stroke.color);
    c[ImGuiCol_BorderShadow] = im(TRANSPARENT);
    // All three frame states share one colour, so the background of a field does not react to
    // hovering or pressing.
    c[ImGuiCol_FrameBg] = im(v.extreme_bg);
    c[ImGuiCol_FrameBgHovered] = im(v.extreme_bg);
    c[ImGuiCol_FrameBgActive] = im(v.extreme_bg);
    c[ImGuiCol_TitleBg] = c[ImGuiCol_TitleBgActive] = c[ImGuiCol_TitleBgCollapsed] = im(v.window_fill);
    c[ImGuiCol_MenuBarBg] = im(v.panel_fill);
    c[ImGuiCol_ScrollbarBg] = im(TRANSPARENT);
    c[ImGuiCol_CheckMark] = im(v.inactive.foreground.color);
    c[ImGuiCol_SliderGrab] = im(v.noninteractive.foreground.color);
    c[ImGuiCol_SliderGrabActive] = im(v.active.foreground.color);
    c[ImGuiCol_Button] = im(v.inactive.fill);
    c[ImGuiCol_ButtonHovered] = im(v.hovered.fill);
    c[ImGuiCol_ButtonActive] = im(v.active.fill);
    c[ImGuiCol_Header] = im(v.open.fill);
    c[ImGuiCol_HeaderHovered] = im(v.hovered.fill);
    c[ImGuiCol_HeaderActive] = im(v.active.fill);
    c[ImGuiCol_Separator] = im(v.noninteractive.border.color);
    c[ImGuiCol_SeparatorHovered] = im(v.hovered.border.color);
    c[ImGuiCol_SeparatorActive] = im(v.active.border.color);
    c[ImGuiCol_TextSelectedBg] = im(v.selection_bg);
    c[ImGuiCol_NavHighlight] = im(v.selection_stroke.color);
    s.WindowRounding = v.window_corner_radius;
    s.PopupRounding = v.menu_corner_radius;
    s.FrameRounding = v.inactive.corner_radius;
    s.GrabRounding = v.inactive.corner_radius;
    s.ChildRounding = v.noninteractive.corner_radius;
    s.WindowBorderSize = v.window_stroke.width;
    s.PopupBorderSize = v.window_stroke.width;
}

}  // namespace

// Only stores the mode. The palette in use stays as it is until `set_choice` runs again.
void set_system_mode(SystemMode mode) { g_system = mode; }
SystemMode system_mode() { return g_system; }

std::uint8_t choice_index(std::string_view name, SystemMode system) {
    if (name == "midnight") return 0;
    if (name == "light") return 1;
    if (name == "graphite") return 2;
    if (name == "paper") return 3;
    return system == SystemMode::Light ? 1 : 0;
}

void set_choice(std::string_view name, SystemMode system) {
    // Set before `apply_visuals`, which reads the active palette; the other way round the style
    // would lag one choice behind.
    ACTIVE = choice_index(name, system);
    apply_visuals();
    repaint::request();
}

void set_choice(std::string_view name) { set_choice(name, g_system); }

Visuals visuals_for(const Palette& p) {
    Visuals v;
    v.dark = p.dark;
    v.override_text = p.text;
    v.noninteractive = widget(p.surface, p.border, p.text_muted);
    v.inactive = widget(p.control_bg, p.border, p.text);
    v.hovered = widget(p.control_hover_bg, p.border_strong, p.text);
    // A pressed widget is filled with the solid accent on a dark palette and the soft one on a
    // light palette, since the ink is `p.text` on both.
    v.active = widget(p.dark ? p.accent_solid : p.accent_soft, p.accent_line, p.text);
    v.open = widget(p.control_hover_bg, p.border_strong, p.text);
    v.selection_bg = p.accent_glow;
    v.selection_stroke = {1, p.accent_text};
    v.hyperlink = p.accent_text;
    v.faint_bg = p.surface;
    v.extreme_bg = p.popup_bg;
    v.code_bg = p.control_bg;
    v.warn_fg = p.warning;
    v.error_fg = p.danger;
    v.window_corner_radius = 22;
    v.window_fill = p.popup_bg;
    v.window_stroke = {1, p.border_strong};
    v.window_shadow = {0, 18, 50, 0, p.shadow};
    v.popup_shadow = {0, 18, 50, 0, p.shadow};
    v.menu_corner_radius = 12;
    // Becomes the child and menu bar background, so whatever is painted behind a child window
    // shows through.
    v.panel_fill = TRANSPARENT;
    return v;
}

const Visuals& visuals() { return g_visuals; }

void apply_visuals() {
    g_visuals = visuals_for(active());
    // `ImGui::GetStyle` needs a current context. A call made before there is one still updates
    // `g_visuals`, and `apply` later repeats the whole step.
    if (ImGui::GetCurrentContext()) write_visuals(ImGui::GetStyle(), g_visuals);
}

Spacing spacing_for(bool phone) {
    // In field order: items 8 by 8 apart, button padding 14 by 10, clickable rows at least 40
    // high. Desktop takes the defaults of `Spacing`: 8 by 5, 12 by 6 and 28.
    if (phone) return {8, 8, 14, 10, 40};
    return {};
}

const Spacing& spacing() { return g_spacing; }

void set_touch_targets(bool phone) {
    // Stored before the context check, so a phone layout chosen early is still written when
    // `apply` runs.
    g_spacing = spacing_for(phone);
    if (ImGui::GetCurrentContext()) write_spacing(ImGui::GetStyle(), g_spacing);
}

float text_style_size(TextStyle s) {
    switch (s) {
        case TextStyle::Heading: return 18;
        case TextStyle::Body: return 15;
        case TextStyle::Button: return 14;
        case TextStyle::Small: return 12;
        case TextStyle::Monospace: return 13;
    }
    // Reached only by a value outside the enumerators, which gets the Body size.
    return 15;
}

void apply() {
    install_fonts();
    apply_visuals();
    ImGuiStyle& s = ImGui::GetStyle();
    write_spacing(s, g_spacing);
    // Neither `write_visuals` nor `write_spacing` touches the fields from here on, so one write
    // lasts through later theme and layout changes.
    s.WindowPadding = {GLOBAL_STYLE.menu_margin, GLOBAL_STYLE.menu_margin};
    s.IndentSpacing = GLOBAL_STYLE.indent;
    s.ScrollbarSize = GLOBAL_STYLE.scroll_bar_width;
    s.GrabMinSize = GLOBAL_STYLE.scroll_handle_min_length;
    s.FrameBorderSize = 1;
}

}  // namespace tarnwick::theme
