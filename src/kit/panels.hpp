// Screen structure: the window is one root region that panels carve from
// (top, bottom, left and right panels, then a central panel with the rest),
// floating areas that stand in front at a fixed position, and full-window
// layers to paint on above or below everything.
//
// Panels and areas can be sized by their content: the content is measured at
// the end of the frame and used from the next one (per-id memory), with a
// repaint when it changed, so a new size settles by the second frame.
//
// Index
//   Margin, Frame                   a panel's fill, stroke, inner margin and corners
//   paint_frame()                   paints a Frame into a rectangle
//   begin_screen() / end_screen()   the root region: the whole window
//   Side, begin_panel() / end_panel()
//   begin_central() / end_central()
//   begin_region() / end_region()   a child area at a given rectangle, with its own clip
//   begin_area() / end_area()       a floating area in front of the panels
//   Layer, layer_list(), Clip       painting on a full-window layer with a clip rectangle
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>

#include "kit/colour.hpp"
#include "kit/id.hpp"

namespace tarnwick::ui::kit {

struct Margin {
    float left = 0, right = 0, top = 0, bottom = 0;
    static constexpr Margin all(float v) { return {v, v, v, v}; }
    static constexpr Margin xy(float x, float y) { return {x, x, y, y}; }
    ImVec2 sum() const { return {left + right, top + bottom}; }
};

struct Frame {
    Rgba fill = k_transparent;
    Rgba stroke = k_transparent;  // drawn inside the rectangle
    float stroke_width = 0;
    Margin margin;                // inner margin between the frame and its content
    float rounding = 0;
};

// The bar along the top of a full-window page (details, administration):
// the active palette's bar colour with a border line.
Frame page_bar();

// Paints `frame`'s fill and inside stroke into `rect` (opacity applied).
void paint_frame(ImDrawList* list, const ImRect& rect, const Frame& frame);

// The root region for this frame: the whole window, behind every area.
// Call once per frame before any panel; `end_screen` after the last one.
void begin_screen(Id id);
void end_screen();

enum class Side { Top, Bottom, Left, Right };

// A panel along `side` of the current region, taking `size` points (height
// for top and bottom, width for left and right) or, without a size, its
// content's plus the frame's margin. The region shrinks by the panel; the
// panel's inside is a region of its own. Panels of one region are carved in
// call order: the first bottom panel sits along the very bottom edge.
void begin_panel(Id id, Side side, const Frame& frame = {}, std::optional<float> size = std::nullopt);
// Ends the panel; returns its outer rectangle.
ImRect end_panel();

// The rest of the current region, framed; returns its outer rectangle at end.
void begin_central(Id id, const Frame& frame = {});
ImRect end_central();

// A child area at `rect` (screen) clipped to it, with an unframed inside.
void begin_region(Id id, const ImRect& rect, const Frame& frame = {});
ImRect end_region();

// The rectangle still free in the current region.
ImRect free_rect();

// A floating area with its top-left corner at `pos`, as large as its content
// (from the last frame; its first frame is laid out unseen), framed,
// in front of the panels and of areas begun before it in this frame. Without
// input it lets the pointer through to what lies beneath. With `width` the
// outer width is fixed and only the height follows the content.
void begin_area(Id id, ImVec2 pos, const Frame& frame = {}, bool input = true,
                std::optional<float> width = std::nullopt);
// An area whose outer size is known beforehand: shown, at that size, from
// its first frame (an area sized by its content is unseen in its first
// frame, and meanwhile covers what lies below and right of it).
void begin_area_sized(Id id, ImVec2 pos, ImVec2 size, const Frame& frame = {}, bool input = true);
// Ends the area; returns its outer rectangle.
ImRect end_area();
// The outer rectangle the area had when it last ended; nothing before that.
std::optional<ImRect> area_rect(Id id);

// Full-window painting layers: Background under everything, Foreground over
// every panel and area, Tooltip over everything including the foreground.
enum class Layer { Background, Foreground, Tooltip };
ImDrawList* layer_list(Layer layer);

// Pushes a clip rectangle on a draw list for a scope (intersected with the
// current one unless `intersect` is false).
struct Clip {
    Clip(ImDrawList* list, const ImRect& rect, bool intersect = true);
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;
    ImDrawList* list;
};

}  // namespace tarnwick::ui::kit
