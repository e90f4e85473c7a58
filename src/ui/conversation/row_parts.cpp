/*
 * Text layouts, widget-id keys and centre-cropped pictures for a conversation's rows; the
 * functions keep no state of their own here.
 */
#include "ui/conversation/row_parts.hpp"

#include <algorithm>
#include <functional>

#include "theme/fonts.hpp"

namespace tarnwick::ui::chat {

std::int64_t message_key(const std::string& id) { return static_cast<std::int64_t>(std::hash<std::string>{}(id)); }

std::shared_ptr<const theme::Galley> text_galley(std::string_view text, theme::Rgba colour, float size, int weight,
                                                 float wrap, std::size_t rows) {
    theme::LayoutJob job = theme::job(text, colour, size, weight);
    job.wrap.max_width = wrap;
    job.wrap.max_rows = rows;
    return theme::layout_cached(job);
}

void cover_image(ImDrawList* dl, const ImRect& r, ImTextureID texture, ImVec2 picture, float radius,
                 ImDrawFlags corners) {
    // At least 1, so that a picture without a size never divides by zero below.
    const float pw = std::max(1.f, picture.x), ph = std::max(1.f, picture.y);
    const float scale = std::max(r.GetWidth() / pw, r.GetHeight() / ph);
    // The part of the picture that shows, in its own pixels. A 200 by 100 picture in a 100 by 100
    // box has scale 1 and shows 100 by 100, so u runs from 0.25 to 0.75 and v from 0 to 1.
    const float vw = scale > 0 ? r.GetWidth() / scale : pw, vh = scale > 0 ? r.GetHeight() / scale : ph;
    const ImVec2 uv0{(pw - vw) * 0.5f / pw, (ph - vh) * 0.5f / ph};
    const ImVec2 uv1{1 - uv0.x, 1 - uv0.y};
    dl->AddImageRounded(texture, r.Min, r.Max, uv0, uv1, IM_COL32_WHITE, radius, corners);
}

}  // namespace tarnwick::ui::chat
