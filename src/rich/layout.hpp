// Message text laid out and painted: links coloured and underlined, mentions
// in semibold on pills, emoji runs as pictures (a transparent placeholder
// keeps their place until the picture arrives), an optional " (edited)" mark,
// and what the pointer is over. Also single emoji as pictures and one-line
// previews shortened with an ellipsis. Opens nothing: a hovered link is
// handed back and the caller opens it (notify::open_in_browser).
#pragma once
#include <imgui.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rich/grammar.hpp"
#include "rich/pictures.hpp"
#include "theme/color.hpp"
#include "theme/text_layout.hpp"
#include "kit/id.hpp"
#include "kit/interact.hpp"

namespace tarnwick::rich {

// The caller's colours for one text.
struct Style {
    float size = 15;          // points
    theme::Rgba text;         // ordinary text
    theme::Rgba link;         // link text and underline
    theme::Rgba mention;      // mention text (a mention of the signed-in user is white)
    theme::Rgba mention_bg;   // mention pills (the signed-in user's use the palette's accent_solid)
};

// What the pointer is over.
struct Hit {
    enum Kind : std::uint8_t { Link, Mention };
    Kind kind = Link;
    std::string target;  // Link: the url; Mention: the name
    friend bool operator==(const Hit&, const Hit&) = default;
};

// A link, mention or emoji segment and the characters (Unicode scalar
// values of the laid-out text) it covers.
struct Span {
    std::size_t begin = 0, end = 0;
    Seg seg;
};

struct Laid {
    std::vector<Span> spans;                      // in text order; plain text has none
    std::shared_ptr<const theme::Galley> galley;  // shared, immutable
    float emoji_px = 0;                           // side of an emoji picture

    // Paints with the block's top-left corner at `origin` (nothing is painted
    // when `dl` is null) and tells what `pointer` is over: a link wins over
    // a mention pill. `style` must be the one the text was laid out with.
    std::optional<Hit> paint(Pictures& pictures, ImDrawList* dl, const Style& style, ImVec2 origin,
                             std::optional<ImVec2> pointer) const;
    // The same with the frame's pointer.
    std::optional<Hit> paint(Pictures& pictures, ImDrawList* dl, const Style& style, ImVec2 origin) const;

    // The screen rectangles covered by characters [begin, end), one per row.
    static std::vector<theme::Rect> rects(const theme::Galley& galley, std::size_t begin, std::size_t end,
                                          ImVec2 origin);
};

// round(1.45 x size) and round(1.375 x size), halves away from zero.
float line_height(float size);
float emoji_side(float size);

// The layout job of the segments and their spans. `square_advance` is the
// advance of U+25A1 at the style's size (weight 400): emoji placeholders are
// that square, transparent, spaced out to emoji_side + 0.1 x size. Links the
// desktop would refuse to open are laid out as plain text.
theme::LayoutJob job_for(const std::vector<Seg>& segs, const Style& style, std::optional<theme::Rgba> edited,
                         float wrap_width, float square_advance, std::vector<Span>* spans);

// Lays the segments out over `metrics` (uncached).
Laid layout_with(theme::TextMetrics& metrics, const std::vector<Seg>& segs, const Style& style,
                 std::optional<theme::Rgba> edited, float wrap_width);
// Over the interface fonts, through the layout cache; inside a frame only.
Laid layout_with(const std::vector<Seg>& segs, const Style& style, std::optional<theme::Rgba> edited,
                 float wrap_width);

// Paints the picture of an emoji key into `rect` once it has arrived.
void emoji(Pictures& pictures, ImDrawList* dl, const theme::Rect& rect, std::string_view key);
// One emoji given as text: its picture when it has a key, else the text
// centred at 0.8 x the rectangle's height.
void emoji_text(Pictures& pictures, ImDrawList* dl, const theme::Rect& rect, std::string_view text);

// The text `line` shows in `max_width`: the whole text, or its start
// shortened two characters at a time with "…" appended (trailing white space
// dropped before it), down to "…" alone.
std::string shortened(theme::TextMetrics& metrics, std::string_view text, float size, float max_width);

// One line of text with emoji pictures, shortened to fit `max_width`;
// allocates its size in the current layout (hover sense only).
ui::kit::Response line(Pictures& pictures, ui::kit::Id id, std::string_view text, theme::Rgba colour, float size,
                       float max_width);

}  // namespace tarnwick::rich
