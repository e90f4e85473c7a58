/*
 * Measures and draws the framed task list that stands in a conversation. The width is worked out
 * first from the list's texts, and the frame is then drawn at the width the caller passes. Both
 * steps look the list up by id in app and fall back on the given title when it is gone.
 */
#include "ui/conversation/task_card.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "ui/tasks/card.hpp"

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

}  // namespace

float task_card_width(const app::App& app, std::int32_t list_id, std::string_view title, float max_width) {
    const protocol::TaskList* list = find_list(app, list_id);
    float base = text_width(list ? std::string_view(list->title) : title, 14.5f, 700) + 25 + 40;
    float content = 0;
    if (list) {
        // Only the first five items count, so a long text further down doesn't widen the card.
        const std::size_t n = std::min<std::size_t>(list->items.size(), 5);
        for (std::size_t i = 0; i < n; ++i) {
            const protocol::TaskItem& task = list->items[i];
            // Check box and gap, the text, then the "@name" beside it.
            float row = text_width(task.text, 14, 400) + 27;
            if (task.assignee_id) row += 9 + text_width("@" + tasks::card_assignee(app, task), 12, 600);
            base = std::max(base, row);
        }
        content = std::max(base, 200.f);
    } else {
        content = std::max(base, text_width(k_gone, 13, 400));
    }
    // The 28 is the frame's 14 points on both sides, which task_card_frame takes off again. A list
    // needing 165 is raised to 200 and comes out 228 wide, or 210 when max_width is 210: the
    // column's limit wins over the minimum.
    return std::max(0.f, std::min({content + 28, max_width, 380.f}));
}

ImRect task_card_frame(app::App& app, std::int32_t list_id, std::string_view title, float left, float top,
                       float width) {
    const theme::Palette& p = theme::active();
    const protocol::TaskList* list = find_list(app, list_id);
    const ImVec2 back = ImGui::GetCursorScreenPos();
    // The content is laid out first and the frame painted under it, once
    // its height is known.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Channel 0 is painted below channel 1 whatever the order of drawing. The split has to be
    // merged before returning, also when the frame itself is out of view and not painted.
    ImDrawListSplitter layers;
    layers.Split(dl, 2);
    layers.SetCurrentChannel(dl, 1);
    const float inner = std::max(0.f, width - 28);
    ImGui::SetCursorScreenPos({left + 14, top + 2 + 12});
    kit::begin_column(left + 14, inner);
    tasks::card(app, list_id, title);
    const ImRect content = kit::end_column();
    // The bottom is held at 24 points below top or lower, so a card without content still has a
    // frame 22 high.
    const ImRect r({left, top + 2}, {left + width, std::max(content.Max.y, top + 2 + 12) + 10});
    kit::interact(kit::id_of(kit::id_of("messages"), "task-card", list_id), r, kit::Sense::Hover,
                  {kit::Role::Label, list ? std::string_view(list->title) : title});
    layers.SetCurrentChannel(dl, 0);
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        kit::fill_rect(dl, r, 16, p.window_bg);
        kit::fill_rect(dl, r, 16, p.control_bg);
        kit::stroke_inside(dl, r, 16, 1, p.border);
    }
    layers.Merge(dl);
    // The cursor goes back to where it was, so the caller makes room for the card from the
    // returned rectangle.
    kit::return_cursor(back);
    return r;
}

}  // namespace tarnwick::ui::chat
