/*
 * Draws one task list as a card in a room, looking the list up in the app state on each call. It
 * ends in one of three ways: the full card, a notice that the list was deleted, or only the
 * fallback title while the list is not there and the room's lists are not loaded. Ticking a task
 * or pressing "Open" just adds to a local Acts, which card hands to apply once everything is
 * drawn.
 */
#include "ui/tasks/card.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "app/app.hpp"
#include "app/task_actions.hpp"
#include "app/text_rules.hpp"
#include "protocol/ids.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/buttons.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "ui/tasks/widgets.hpp"

namespace tarnwick::tasks {
namespace {

std::shared_ptr<const theme::Galley> wrapped(std::string_view text, kit::Rgba colour, float size, int weight,
                                             float width) {
    theme::LayoutJob job = theme::job(text, colour, size, weight);
    // A width of zero or less still wraps at 1.
    job.wrap.max_width = std::max(1.f, width);
    return theme::layout_cached(job);
}

// A wrapped text in an area `width` wide and at least `min_h` high, logged
// as a label; struck through row by row when asked.
void text_block(std::string_view text, kit::Rgba colour, float size, int weight, float width, float min_h,
                bool struck = false) {
    auto g = wrapped(text, colour, size, weight, width);
    const ImRect r = kit::allocate({width, std::max(min_h, g->height)});
    // Registered before the visibility check, so a text scrolled out of view is still logged.
    kit::interact(kit::auto_id(text), r, kit::Sense::Hover, {kit::Role::Label, text});
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::paint_galley(dl, *g, r.Min);
    if (!struck) return;
    for (const auto& row : g->rows) {
        const float y = std::round(r.Min.y + row.top + row.height * 0.55f);
        dl->AddLine({r.Min.x + row.left, y}, {r.Min.x + row.left + row.width, y}, kit::to_draw(colour), 1);
    }
}

// One row: check box, text, then the assignee. The name is measured first, because the text is
// given all the width that the name leaves.
void task_row(app::App& app, const protocol::TaskItem& task, Acts& acts) {
    const theme::Palette& p = theme::active();
    const bool done = task.status == "done";
    kit::begin_row(pair_id("card-task", task.id), kit::RowLayout::LeftToRight, {.spacing = 9});
    if (check(pair_id("card-check", task.id), task.status, 18, task.text).clicked) acts.push_back({Act::Toggle{task.id}});
    std::optional<std::string> who;
    // card_assignee reads the id without checking it, so it may be called only when there is an
    // assignee.
    if (task.assignee_id) who = app::at_person(card_assignee(app, task));
    float who_w = 0;
    // The 9 is the row's spacing before the name. With 300 available after the check box and a
    // name 51 wide, the text gets 300 - 9 - 60 = 231.
    if (who) who_w = theme::layout_cached(theme::job(*who, p.accent_text, 12, 600))->width + 9;
    // The available width is counted before the row's spacing to the text.
    text_block(task.text, done ? p.text_faint : p.text, 14, 400, kit::available().x - 9 - who_w, 0, done);
    if (who) {
        // The same job as measured above, so the width taken here is the width that was reserved.
        auto g = theme::layout_cached(theme::job(*who, p.accent_text, 12, 600));
        // Level with the first line of the task's text.
        const ImRect r = kit::allocate({g->width, 19});
        kit::interact(kit::auto_id(*who), r, kit::Sense::Hover, {kit::Role::Label, *who});
        if (ImGui::IsRectVisible(r.Min, r.Max))
            theme::paint_galley(ImGui::GetWindowDrawList(), *g, {r.Min.x, r.Min.y + (19 - g->height) * 0.5f});
    }
    kit::end_row();
}

}  // namespace

// The task must have an assignee_id. Only an id that numeric_id can read is looked up among the
// contacts.
std::string card_assignee(const app::App& app, const protocol::TaskItem& task) {
    if (auto n = protocol::numeric_id(*task.assignee_id))
        for (const auto& row : app.contact_rows)
            if (row.user_id == *n && row.status == "accepted") {
                if (row.nickname) return *row.nickname;
                // The first accepted row for the user settles it: without a nickname there, the
                // name sent with the task is used.
                break;
            }
    // A missing name is handled as an empty one.
    return app::name_or_deleted(task.assignee_name.value_or(""));
}

void card(app::App& app, std::int32_t list_id, std::string_view fallback) {
    // Outside a room nothing is drawn, not even the fallback.
    if (!app.view.is_room()) return;
    const theme::Palette& p = theme::active();
    // A copy, so the title and tasks drawn below do not depend on app.tasks staying unchanged.
    std::optional<protocol::TaskList> list;
    for (const auto& l : app.tasks.lists)
        if (l.id == list_id) list = l;
    // A missing list counts as deleted only if the lists at hand were loaded for this room; before
    // that it may simply not have arrived.
    const bool deleted = !list && app.tasks.loaded_for == app.view.room;

    // Vertical gaps come from kit::space alone. The push needs a pop on both ways out, including
    // the early return for a missing list.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    Acts acts;
    std::string counts;
    if (list) {
        const auto done = std::count_if(list->items.begin(), list->items.end(), [](const auto& i) { return i.status == "done"; });
        counts = fmt::format("{}/{}", done, list->items.size());
    }
    kit::begin_row(pair_id("card-head", list_id), kit::RowLayout::LeftToRight, {.spacing = 8});
    const ImRect icon = kit::allocate({17, 17});
    if (ImGui::IsRectVisible(icon.Min, icon.Max))
        kit::paint_icon(ImGui::GetWindowDrawList(), icon, icons::Icon::Tasks, deleted ? p.text_faint : p.accent_text);
    const float counts_w = list ? theme::layout_cached(theme::job(counts, p.text_faint, 12, 700))->width : 0.f;
    // Room for the counts, the spacing of 8 before them and 2 to spare. With 300 left after the
    // icon and counts 20 wide, the title gets 300 - 8 - 30 = 262.
    const float reserve = list ? counts_w + 10 : 0.f;
    text_block(list ? std::string_view(list->title) : fallback, deleted ? p.text_muted : p.text, 14.5f, 700,
               kit::available().x - 8 - reserve, 20);
    if (list) {
        auto g = theme::layout_cached(theme::job(counts, p.text_faint, 12, 700));
        const ImRect r = kit::allocate({g->width, 20});
        kit::interact(pair_id("card-counts", list_id), r, kit::Sense::Hover, {kit::Role::Label, counts});
        if (ImGui::IsRectVisible(r.Min, r.Max))
            theme::paint_galley(ImGui::GetWindowDrawList(), *g, {r.Min.x, r.Min.y + (20 - g->height) * 0.5f});
    }
    kit::end_row();

    if (!list) {
        if (deleted) {
            kit::space(6);
            text_block("This task list was deleted.", p.text_faint, 13, 400, kit::available().x, 0);
        }
        ImGui::PopStyleVar();
        return;
    }
    kit::space(9);
    progress(list->items);
    kit::space(6);
    // A list of 7 shows 5 rows and "+2 more" in the foot.
    const std::size_t shown = std::min(list->items.size(), k_card_tasks);
    for (std::size_t i = 0; i < shown; ++i) {
        kit::space(4);
        task_row(app, list->items[i], acts);
        kit::space(4);
    }
    kit::space(6);
    kit::begin_row(pair_id("card-foot", list_id), kit::RowLayout::LeftToRight, {.spacing = 0, .height = 28});
    // The sizes are unsigned, so the subtraction below is made only when the list is longer than
    // the limit.
    if (list->items.size() > k_card_tasks) {
        const std::string more = fmt::format("+{} more", list->items.size() - k_card_tasks);
        auto g = theme::layout_cached(theme::job(more, p.text_faint, 12, 400));
        const ImRect r = kit::allocate({g->width, g->height});
        kit::interact(pair_id("card-more", list_id), r, kit::Sense::Hover, {kit::Role::Label, more});
        if (ImGui::IsRectVisible(r.Min, r.Max)) theme::paint_galley(ImGui::GetWindowDrawList(), *g, r.Min);
    }
    const kit::ButtonSizes sizes = kit::primary_sizes(28, false);
    const float open_w =
        kit::button_width(sizes, theme::layout_cached(theme::job("Open", p.text, sizes.font, 600))->width, false, 0);
    // An empty stretch pushes "Open" to the right edge. This relies on the row's spacing of 0, and
    // a narrow card gets no stretch instead of a negative one.
    kit::space(std::max(0.f, kit::available().x - open_w));
    if (kit::primary(std::nullopt, "Open", false, 28, 0).clicked) acts.push_back({Act::OpenList{list_id}});
    kit::end_row();
    ImGui::PopStyleVar();
    // Comes last, when the row is closed and the style restored, so no act takes effect halfway
    // through the card.
    apply(app, app.view.room, std::move(acts));
}

}  // namespace tarnwick::tasks
