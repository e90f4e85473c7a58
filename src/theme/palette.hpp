// The four built-in palettes and the index of the active one. Every drawing
// routine reads `active()` at the moment it paints; nothing caches a colour
// across frames, so a switch shows everywhere on the next paint.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "theme/color.hpp"

namespace tarnwick::theme {

// One ambient glow: centre as a fraction of the painted rectangle (values
// outside 0..1 put it outside), size in points (radii are 0.6 x size), colour
// at the centre.
struct Glow {
    std::array<float, 2> at{};
    std::array<float, 2> size{};
    Rgba color;
};

// One to three glows, painted in order.
struct Glows {
    std::array<Glow, 3> items{};
    std::size_t count = 0;
    const Glow* begin() const { return items.data(); }
    const Glow* end() const { return items.data() + count; }
    std::size_t size() const { return count; }
};

struct Palette {
    Glows glows;
    Rgba accent_grad_start;  // start of the accent gradient (primary buttons, switch on, checked box, selected segment, brand tile and word)
    Rgba accent_grad_end;  // end of the accent gradient
    Rgba bubble_grad_start;  // start of the own-message bubble gradient
    Rgba bubble_grad_end;  // end of the own-message bubble gradient
    Rgba window_bg;  // opaque window background under the glows; under-fill of cards
    Rgba surface;  // translucent card and panel surface; non-interactive widget fill
    Rgba control_bg;  // idle fill of controls
    Rgba control_hover_bg;  // hovered fill of controls
    Rgba popup_bg;  // opaque fill of dialogs, popups, menus and text-field backgrounds
    Rgba float_bg;  // fill of floating chips (toast, message action toolbar)
    Rgba text;  // primary text and icons
    Rgba text_muted;  // secondary text
    Rgba text_faint;  // tertiary text: hints, captions, timestamps, empty states
    Rgba border;  // hairline borders and dividers
    Rgba border_strong;  // stronger border: hovered controls, dialog and popup outlines
    Rgba accent_line;  // accent outline; underline of a hovered link
    Rgba accent_text;  // accent-coloured text and icons, links
    Rgba accent_solid;  // solid accent fill: the signed-in user's mention pill, badges
    Rgba accent_soft;  // accent at low opacity: selected rows, chips
    Rgba accent_wash;  // faint accent: mention pill in others' bubbles, quote background
    Rgba accent_glow;  // selection background, hover glow, focus ring
    Rgba success;  // success green, online dot
    Rgba success_soft;  // success tint behind chips and banners
    Rgba danger;  // danger red
    Rgba danger_soft;  // danger tint
    Rgba warning;  // warning amber
    Rgba warning_soft;  // warning tint
    Rgba inset_bg;  // recessed fill: text fields, checkbox box, segmented track, link cards
    Rgba bar_bg;  // translucent header and footer bars
    Rgba nav_bg;  // fill of the dashboard's top bar
    Rgba offline;  // offline presence dot
    Rgba own_link;  // link and mention text inside the own bubble
    Rgba own_mention_bg;  // mention pill inside the own bubble
    Rgba shadow;  // shadow colour of cards, dialogs and popups
    bool dark = false;  // chooses the toolkit's dark or light base visuals
};

inline constexpr std::size_t PALETTE_COLOUR_SLOTS = 34;

// Index order: 0 midnight, 1 light, 2 graphite, 3 paper.
extern const std::array<Palette, 4> PALETTES;
inline const Palette& MIDNIGHT = PALETTES[0];
inline const Palette& LIGHT = PALETTES[1];
inline const Palette& GRAPHITE = PALETTES[2];
inline const Palette& PAPER = PALETTES[3];

// The active palette's index; written on the main thread only. Readers mask
// it with 3, so any value selects a palette.
extern std::uint8_t ACTIVE;

inline const Palette& active() { return PALETTES[ACTIVE & 3]; }

}  // namespace tarnwick::theme
