// Text layout jobs and their laid-out form: sections with their own size,
// colour, weight, italics and letter spacing; line height and vertical
// alignment; wrap width, row limit with an overflow character, line breaks;
// per-character cursor rectangles. Lays out over `TextMetrics`, so it never
// touches a font itself; painting lives in theme/text_paint.hpp.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "theme/color.hpp"

namespace tarnwick::theme {

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class VAlign : std::uint8_t { Top, Center, Bottom };
enum class HAlign : std::uint8_t { Left, Center, Right };

// What picks a face: the "wght" axis value, the size in points, italics.
struct FontSpec {
    float size = 14;
    int weight = 400;
    bool italics = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct TextFormat {
    float size = 14;
    Rgba color = WHITE;
    int weight = 400;  // "wght": 400 regular, 600 semibold, 700 bold, 800 extra bold
    bool italics = false;
    float extra_letter_spacing = 0;    // added after every character
    std::optional<float> line_height;  // row height; the face's own when absent
    VAlign valign = VAlign::Bottom;    // where a shorter face sits in a taller row
    // Read as one piece among right-to-left text, in its own direction (a
    // mention or a link keeps its order inside a Hebrew or Arabic line).
    bool isolate = false;
    FontSpec font() const { return {size, weight, italics}; }
    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

// A run of the job's text (byte offsets into LayoutJob::text).
struct Section {
    float leading_space = 0;  // points before the section's first character
    std::size_t begin = 0, end = 0;
    TextFormat format;
    friend bool operator==(const Section&, const Section&) = default;
};

struct TextWrapping {
    float max_width = std::numeric_limits<float>::infinity();
    std::size_t max_rows = std::numeric_limits<std::size_t>::max();
    bool break_anywhere = false;           // break inside words even where a space could serve
    char32_t overflow_character = U'\u2026';  // ends a cut last row; 0 for none
    friend bool operator==(const TextWrapping&, const TextWrapping&) = default;
};

struct LayoutJob {
    std::string text;
    std::vector<Section> sections;
    TextWrapping wrap;
    HAlign halign = HAlign::Left;
    // Right-to-left runs shown right to left, Arabic letters joined. Off for
    // a field, whose caret walks the text in its logical order.
    bool visual_order = true;

    void append(std::string_view more, float leading_space, const TextFormat& format);
    friend bool operator==(const LayoutJob&, const LayoutJob&) = default;
};

// Glyph advances and face heights, in points. One call per section keeps the
// virtual dispatch out of the per-character loop.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual void advances(const FontSpec& font, std::u32string_view chars, float* out) = 0;
    virtual float row_height(const FontSpec& font) = 0;
    // Changes whenever the answers above may change (fonts rebuilt).
    virtual std::uint64_t generation() const { return 0; }
};

struct Glyph {
    char32_t ch = 0;
    float x = 0;        // left edge, from the block's left
    float y = 0;        // top of the face's box, from the block's top
    float advance = 0;  // including letter spacing
    float height = 0;   // the face's row height
    std::uint32_t section = 0;
    bool overflow = false;  // the overflow character, not part of the text
    // The first of `emoji` characters drawn as one colour emoji here (0: a
    // glyph of the fonts); the others are `hidden`, as are characters that
    // draw nothing. `ch` is the form drawn (a joined Arabic letter).
    std::uint8_t emoji = 0;
    bool hidden = false;
    std::uint8_t level = 0;  // bidirectional level: odd reads right to left
};

struct Row {
    float top = 0, height = 0;
    float left = 0, width = 0;  // painted extent, trailing spaces of a wrapped row excluded
    std::vector<Glyph> glyphs;  // in the text's order (x gives the visual one); a line break is not a glyph
    std::size_t first_char = 0;  // index of the first character (Unicode scalar value)
    std::size_t char_count = 0;  // characters of the text on this row, line break included
    bool ends_with_newline = false;
};

struct Galley {
    LayoutJob job;
    std::vector<Row> rows;
    float width = 0, height = 0;
    bool elided = false;        // the row limit cut the text
    std::size_t char_count = 0;  // characters of the text laid out (all, when not elided)

    Rect rect() const { return {0, 0, width, height}; }
    // A zero-width rectangle at the left edge of character `index`, as tall as
    // its row; past the end, at the end of the last row.
    Rect cursor_rect(std::size_t index) const;
    // The character whose left half or right half holds (x, y): the cursor
    // index nearest to the point.
    std::size_t cursor_at(float x, float y) const;
};

// Lays out a job, uncached.
Galley layout(const LayoutJob& job, TextMetrics& metrics);

// Laid-out jobs by job (wrap width included) and metrics generation. An entry
// not used during a frame is dropped at that frame's end.
class LayoutCache {
public:
    std::shared_ptr<const Galley> layout(const LayoutJob& job, TextMetrics& metrics);
    void end_frame();
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::shared_ptr<const Galley> galley;
        std::uint64_t generation = 0;
        std::uint64_t used = 0;
    };
    std::unordered_multimap<std::uint64_t, Entry> entries_;
    std::uint64_t frame_ = 1;
};

std::uint64_t hash_job(const LayoutJob& job);

}  // namespace tarnwick::theme
