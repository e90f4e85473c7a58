/*
 * Puts text into the layout as hoverable labels. Both public functions prepare a text layout
 * through the cache, and a shared helper then reserves exactly its measured size, registers it and
 * paints it.
 */
#include "ui/kit/labels.hpp"

#include <algorithm>

#include "theme/fonts.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/kit/layout.hpp"
#include "ui/kit/shapes.hpp"

namespace tarnwick::ui::kit {
namespace {

// The space and the interaction are taken even when the text is out of view, so scrolling does not
// shift the layout.
Response place(std::string_view text, const theme::Galley& galley) {
    const ImRect r = allocate({galley.width, galley.height});
    const Response resp = interact(auto_id(text), r, Sense::Hover, {Role::Label, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) theme::paint_galley(ImGui::GetWindowDrawList(), galley, r.Min);
    return resp;
}

}  // namespace

Response label(std::string_view text, Rgba colour, float size, int weight) {
    return place(text, *theme::layout_cached(theme::job(text, colour, size, weight)));
}

Response wrapped_label(std::string_view text, Rgba colour, float size, float width, int weight, bool centred) {
    theme::LayoutJob job = theme::job(text, colour, size, weight);
    // At least 1, so a column with no room left still gives a positive wrap width.
    job.wrap.max_width = std::max(1.f, width);
    job.wrap.break_anywhere = false;
    if (centred) job.halign = theme::HAlign::Center;
    return place(text, *theme::layout_cached(job));
}

}  // namespace tarnwick::ui::kit
