// The global look: choosing the active palette, the widget visuals derived
// from it, the fixed global style and the desktop/phone spacing. Writes only
// `ACTIVE` and Dear ImGui's style; keeps nothing else between frames.
#pragma once
#include <cstdint>
#include <string_view>

#include "theme/color.hpp"
#include "theme/palette.hpp"

namespace tarnwick::theme {

// What the operating system reports about its appearance.
enum class SystemMode : std::uint8_t { Unknown, Light, Dark };

// The system's mode as last reported by the application (Unknown until then).
void set_system_mode(SystemMode mode);
SystemMode system_mode();

// The palette index for a theme choice: "midnight" 0, "light" 1, "graphite" 2,
// "paper" 3, compared exactly; any other name ("system" among them) follows
// the system: light gives 1, dark or unknown 0.
std::uint8_t choice_index(std::string_view name, SystemMode system);

// Makes the chosen palette active, applies its visuals, asks for a repaint.
void set_choice(std::string_view name, SystemMode system);
void set_choice(std::string_view name);  // with system_mode()

// One-time set-up before the first frame: fonts, global style, visuals.
// Needs a current Dear ImGui context.
void apply();

// Derives Dear ImGui's colours and roundings from the active palette. Without
// a current context only `visuals()` changes.
void apply_visuals();

// Desktop (false) or phone (true) spacing; later visuals leave it alone.
void set_touch_targets(bool phone);

struct Stroke {
    float width = 0;
    Rgba color;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

struct Shadow {
    float offset_x = 0, offset_y = 0, blur = 0, spread = 0;
    Rgba color;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct WidgetVisuals {
    Rgba fill, weak_fill;
    Stroke border, foreground;
    float corner_radius = 0;
    friend bool operator==(const WidgetVisuals&, const WidgetVisuals&) = default;
};

// Everything the palette decides about the toolkit's look. Dear ImGui has
// slots for part of it; the kit's own painters read the rest from here.
struct Visuals {
    bool dark = true;
    Rgba override_text;
    WidgetVisuals noninteractive, inactive, hovered, active, open;
    Rgba selection_bg;
    Stroke selection_stroke;
    Rgba hyperlink, faint_bg, extreme_bg, code_bg, warn_fg, error_fg;
    float window_corner_radius = 0;
    Rgba window_fill;
    Stroke window_stroke;
    Shadow window_shadow, popup_shadow;
    float menu_corner_radius = 0;
    Rgba panel_fill;
};

Visuals visuals_for(const Palette& p);
// The visuals last applied (those of the active palette once applied).
const Visuals& visuals();

// The spacing values that switch with the phone layout.
struct Spacing {
    float item_x = 8, item_y = 5;
    float button_x = 12, button_y = 6;
    float interact_height = 28;  // minimum height of a clickable row
    friend bool operator==(const Spacing&, const Spacing&) = default;
};

Spacing spacing_for(bool phone);
const Spacing& spacing();

// The fixed global style.
struct GlobalStyle {
    float menu_margin = 8;
    float indent = 18;
    // Floating scroll bars over the content.
    float scroll_bar_width = 7, scroll_handle_min_length = 24, scroll_inner_margin = 2,
          scroll_outer_margin = 0, scroll_floating_width = 5, scroll_floating_allocated_width = 0;
};
inline constexpr GlobalStyle GLOBAL_STYLE{};

// Named text styles and their sizes in points.
enum class TextStyle : std::uint8_t { Heading, Body, Button, Small, Monospace };
float text_style_size(TextStyle s);

}  // namespace tarnwick::theme
