#include "ui/conversation/task_card.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/kit/interact.hpp"
#include "ui/kit/shapes.hpp"
#include "ui/kit/text_routines.hpp"

namespace tarnwick::ui::chat {
namespace {

constexpr std::string_view k_gone = "This task list was deleted.";

const protocol::TaskList* find_list(const app::App& app, std::int32_t id) {
    for (const auto& l : app.tasks.lists)
        if (l.id == id) return &l;
    return nullptr;
}

float text_width(std::string_view text, float size, int weight) {
    return theme::layout_cached(theme::job(std::string(text), theme::WHITE, size, weight))->width;
}

// The lists of the open room have arrived and this one is not among them.
bool gone(const app::App& app, const protocol::TaskList* list) {
    return !list && app.view.is_room() && app.tasks.loaded_for == app.view.room;
}

}  // namespace

float task_card_width(const app::App& app, std::int32_t list_id, std::string_view title, float max_width) {
    const protocol::TaskList* list = find_list(app, list_id);
    float base = text_width(list ? std::string_view(list->title) : title, 14.5f, 700) + 25 + 40;
    float content = 0;
    if (list) {
        const std::size_t n = std::min<std::size_t>(list->items.size(), 5);
        for (std::size_t i = 0; i < n; ++i) base = std::max(base, text_width(list->items[i].text, 14, 400) + 27);
        content = std::max(base, 200.f);
    } else {
        content = std::max(base, text_width(k_gone, 13, 400));
    }
    return std::max(0.f, std::min({content + 28, max_width, 380.f}));
}

ImRect task_card_frame(app::App& app, std::int32_t list_id, std::string_view title, float left, float top,
                       float width) {
    const theme::Palette& p = theme::active();
    const protocol::TaskList* list = find_list(app, list_id);
    const float inner = std::max(0.f, width - 28);
    const std::string heading = kit::fit(list ? std::string_view(list->title) : title, 14.5f, 700, inner);
    auto hg = theme::layout_cached(theme::job(heading, p.text, 14.5f, 700));
    float content_h = hg->height;
    std::shared_ptr<const theme::Galley> note;
    if (gone(app, list)) {
        note = theme::layout_cached(theme::job(std::string(k_gone), p.text_faint, 13, 400));
        content_h += 4 + note->height;
    }
    const ImRect r({left, top + 2}, {left + width, top + 2 + 12 + content_h + 10});
    kit::interact(kit::id_of(kit::id_of("messages"), "task-card", list_id), r, kit::Sense::Hover,
                  {kit::Role::Label, heading});
    const ImVec2 at{r.Min.x + 14, r.Min.y + 12};
    if (note)
        kit::interact(kit::id_of(kit::id_of("messages"), "task-card-gone", list_id),
                      ImRect({at.x, at.y + hg->height + 4}, {at.x + note->width, at.y + hg->height + 4 + note->height}),
                      kit::Sense::Hover, {kit::Role::Label, std::string(k_gone)});
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return r;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    kit::fill_rect(dl, r, 16, p.window_bg);
    kit::fill_rect(dl, r, 16, p.control_bg);
    kit::stroke_inside(dl, r, 16, 1, p.border);
    theme::paint_galley(dl, *hg, at);
    if (note) theme::paint_galley(dl, *note, {at.x, at.y + hg->height + 4});
    return r;
}

}  // namespace tarnwick::ui::chat
