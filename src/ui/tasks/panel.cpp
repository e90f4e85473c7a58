#include "ui/tasks/panel.hpp"

#include <fmt/format.h>

#include <utility>

#include "app/app.hpp"
#include "app/task_actions.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/buttons.hpp"
#include "kit/cards.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/scroll.hpp"
#include "ui/tasks/blocks.hpp"
#include "ui/tasks/ctx.hpp"
#include "ui/tasks/list_view.hpp"
#include "ui/tasks/new_list_form.hpp"
#include "ui/tasks/pane_picture.hpp"
#include "ui/tasks/widgets.hpp"

namespace tarnwick::tasks {
namespace {

constexpr float k_bar_room = 10;  // the scroll bar's width and its gap to the rows

struct Counts {
    unsigned open = 0, stuck = 0, done = 0;
};

Counts count(const Tasks& tasks) {
    Counts c;
    for (const auto& list : tasks.lists)
        for (const auto& item : list.items) {
            if (item.status == "done") ++c.done;
            else if (item.status == "blocked") ++c.stuck;
            else ++c.open;
        }
    return c;
}

// The header: "Tasks" over the counts, Close and "New list" at the right.
void header(app::App& app, Tasks& tasks) {
    const theme::Palette& p = theme::active();
    const Counts c = count(tasks);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    kit::label("Tasks", p.text, 15.5f, 700);
    kit::space(1);
    kit::label(counts_line(tasks), c.stuck > 0 ? p.warning : p.text_faint, 12, 500);
    const float bottom = ImGui::GetItemRectMax().y;
    ImGui::SetCursorScreenPos(top);
    kit::begin_row(kit::id_of("tasks-header"), kit::RowLayout::RightToLeft, {.spacing = 8, .height = 36, .width = width});
    if (ImGui::GetMainViewport()->Size.x >= 600 &&
        icon_button(kit::id_of("tasks-close"), icons::Icon::X, false, "Close").clicked)
        app.tasks_open = false;
    new_list_button(tasks);
    const ImRect row = kit::end_row();
    kit::return_cursor(top);
    kit::allocate({width, std::max(bottom, row.Max.y) - top.y});
}

void empty_state() {
    const theme::Palette& p = theme::active();
    const float width = kit::available().x;
    kit::space(18);
    const ImRect spot = kit::allocate({width, 46});
    if (ImGui::IsRectVisible(spot.Min, spot.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 c = spot.GetCenter();
        dl->AddCircleFilled(c, 23, kit::to_draw(p.accent_soft), 0);
        kit::paint_icon(dl, {{c.x - 11, c.y - 11}, {c.x + 11, c.y + 11}}, icons::Icon::Tasks, p.accent_text);
    }
    kit::space(8);
    kit::wrapped_label("No task lists in this room yet", p.text, 14.5f, width, 600, true);
    kit::space(4);
    kit::wrapped_label("Make one for what needs doing – anyone here can tick things off.", p.text_muted, 13, width,
                       400, true);
    kit::space(18);
}

}  // namespace

std::string counts_line(const Tasks& tasks) {
    const Counts c = count(tasks);
    if (c.open + c.stuck + c.done == 0) return "Nothing yet";
    if (c.open == 0 && c.stuck == 0) return "All done";
    if (c.stuck == 0) return fmt::format("{} open", c.open);
    return fmt::format("{} open · {} stuck", c.open, c.stuck);
}

void panel(app::App& app, bool alone) {
    if (!app.view.is_room()) return;
    const std::int32_t room = app.view.room;
    const Ctx ctx = Ctx::of(app);
    const PaneStart start = pane_from_picture(app.tasks, ctx, alone);
    if (start.reused) return;
    // The views change the task state while the panel also holds the app.
    Tasks tasks = std::exchange(app.tasks, Tasks{});
    Acts acts;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});

    header(app, tasks);
    kit::space(10);
    kit::rule();
    if (tasks.new_list) {
        kit::space(8);
        new_list_form(tasks, acts);
        kit::space(8);
    }
    if (!tasks.new_list && tasks.lists.empty()) empty_state();

    const std::optional<std::int32_t> focus = std::exchange(tasks.focus_list, std::nullopt);
    kit::ScrollOptions so;
    if (!alone) {
        so.max_height = 420;
        so.shrink = true;
    }
    // The overlay scroll bar stands in the pane's margin, right of the rows,
    // so it covers no count, bin or button at their right edge.
    const float rows_left = ImGui::GetCursorScreenPos().x, rows_width = kit::available().x;
    kit::begin_column(rows_left, rows_width + k_bar_room);
    kit::begin_scroll(kit::id_of("tasks"), so);
    ImGuiWindow* area = ImGui::GetCurrentWindow();
    kit::begin_column(rows_left, rows_width);
    // Drawing never changes the lists (only the service's answers do, after
    // the frame), so they are read in place rather than copied each frame.
    bool first = true;
    for (const auto& list : tasks.lists) {
        if (!first) kit::rule();
        first = false;
        // A list out of view takes the height it had when last drawn and
        // is not laid out: a room of many long lists costs what is seen.
        const kit::Id height_key = pair_id("list-height", list.id);
        const std::optional<float> known = kit::recall_float(height_key);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float width = kit::available().x;
        ImRect r;
        if (known && focus != list.id && !ImGui::IsRectVisible(at, {at.x + width, at.y + *known})) {
            r = kit::allocate({width, *known});
        } else {
            r = framed(std::nullopt, std::nullopt, 0, {0, 0, 12, 10}, [&] { list_view(list, tasks, acts, ctx); });
            kit::remember_float(height_key, r.GetHeight());
        }
        if (focus == list.id) kit::scroll_to_rect(r, kit::Align::Start, false);
    }
    kit::end_column();
    kit::end_scroll();
    kit::end_column();
    pane_drawn(start, tasks, ctx, area);

    ImGui::PopStyleVar();
    // Whatever the views kept (a send's number) stays with the state.
    app.tasks = std::move(tasks);
    apply(app, room, std::move(acts));
}

}  // namespace tarnwick::tasks
