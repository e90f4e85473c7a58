/*
 * Draws one task row by absolute positions: check box, text column and bin side by side, then the
 * delete confirmation and the opened detail beneath. The column shows either the text or its
 * editor, depending on whether `tasks.editing` names this task. Once the column has been laid out,
 * its rectangle becomes the click area that opens and closes the task. Requests are queued in
 * `acts`, whereas expansion, editing and confirmation are changed in `tasks` on the spot.
 */
#include "ui/tasks/item_view.hpp"

#include "app/text_rules.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "protocol/text_fold.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/buttons.hpp"
#include "kit/layout.hpp"
#include "ui/tasks/blocks.hpp"
#include "ui/tasks/detail.hpp"
#include "ui/tasks/widgets.hpp"

namespace tarnwick::tasks {
namespace {

// Check box side, gap between the parts, and bin side, in pixels; the column width and the
// detail's indent are both derived from them.
constexpr float k_check = 20, k_gap = 10, k_bin = 28;

// A one-line text at the row's cursor, logged as a label.
void chip_text(kit::Id id, const std::string& text, kit::Rgba colour, float size, int weight) {
    auto g = theme::layout_cached(theme::job(text, colour, size, weight));
    const ImRect r = kit::allocate({g->width, g->height});
    kit::interact(id, r, kit::Sense::Hover, {kit::Role::Label, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) theme::paint_galley(ImGui::GetWindowDrawList(), *g, r.Min);
}

// The editor of the task's text in the text column. True when it closes.
bool text_editor(const protocol::TaskItem& item, Tasks& tasks, Acts& acts) {
    const theme::Palette& p = theme::active();
    const kit::Id field = pair_id("edit-task", item.id);
    // Refers into `tasks.editing`, which must be set. The caller does the reset after this
    // function has returned, so the reference stays valid throughout.
    std::string& text = tasks.editing->second;
    bool close = false;
    // The field stands outside the row: it lays itself out in a column.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    // Leaves 140 px for the gap, Save and Cancel, but never makes the field narrower than 60.
    const float field_w = std::max(60.f, width - 140);
    take_pending_focus(tasks, field);
    const kit::EditResponse e = small_field(field, text, "Task", field_w);
    ImGui::SetCursorScreenPos({top.x + field_w + 8, top.y});
    kit::begin_row(pair_id("edit-task-row", item.id), kit::RowLayout::LeftToRight,
                   {.spacing = 8, .height = 34, .width = std::max(0.f, width - field_w - 8)});
    // Submitting the field counts as Save.
    const bool save = kit::primary(std::nullopt, "Save", false, 30, 0).clicked || e.submitted;
    if (kit::secondary(std::nullopt, "Cancel", false, 30, 0, p.text).clicked) close = true;
    kit::end_row();
    kit::return_cursor(top);
    kit::allocate({width, 34});
    // Cancel wins over a save in the same frame. Blank text is neither sent nor closes the editor,
    // so the user can go on typing.
    if (save && !close && !protocol::is_blank(text)) {
        acts.push_back({Act::EditTask{item.id, text}});
        close = true;
    }
    return close;
}

std::string comments_text(std::int32_t count) {
    if (count == 1) return "1 comment";
    return fmt::format("{} comments", count);
}

}  // namespace

void item_view(const protocol::TaskItem& item, Acts& acts, Tasks& tasks, const Ctx& ctx, bool open,
               const protocol::TaskList& list) {
    const theme::Palette& p = theme::active();
    const bool done = item.status == "done";
    const bool editing = tasks.editing && tasks.editing->first == item.id;
    kit::space(6);
    // Placed by hand rather than in a row: the text column holds rows of its own.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    ImGui::SetCursorScreenPos(top);
    const kit::Response tick = check(pair_id("task-check", item.id), item.status, k_check, item.text);
    kit::hover_text(tick, done ? "Reopen" : "Done");
    if (tick.clicked) acts.push_back({Act::Toggle{item.id}});

    const float left = top.x + k_check + k_gap;
    // Of 400 px the column gets 400 - 20 - 10 - 28 - 10 = 332. It runs from 30 to 362, and after
    // the gap the bin fills 372 to 400.
    const float column_w = std::max(60.f, width - k_check - k_gap - k_bin - k_gap);
    ImGui::SetCursorScreenPos({left, top.y});
    kit::begin_column(left, column_w);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 3});
    if (editing) {
        if (text_editor(item, tasks, acts)) tasks.editing.reset();
    } else {
        text_block(item.text, done ? p.text_faint : p.text, 14, 400, column_w, 0, done);
    }
    // The row is opened only when it will hold something, so a task with neither assignee nor
    // comments gets no empty line.
    if (item.assignee_id || item.comment_count > 0) {
        kit::begin_row(pair_id("task-chips", item.id), kit::RowLayout::Wrapping, {.spacing = 10});
        if (item.assignee_id) {
            const std::optional<std::string_view> fallback =
                item.assignee_name ? std::optional<std::string_view>(*item.assignee_name) : std::nullopt;
            chip_text(pair_id("task-assignee", item.id), app::at_person(ctx.person(*item.assignee_id, fallback)),
                      p.accent_text, 12, 600);
        }
        if (item.comment_count > 0)
            chip_text(pair_id("task-comments", item.id), comments_text(item.comment_count), p.text_faint, 12, 400);
        kit::end_row();
    }
    if (item.status == "blocked" && item.note && !item.note->empty()) note_box(*item.note);
    ImGui::PopStyleVar();
    ImRect column = kit::end_column();
    // Stretches the click area to the full column, so a click to the right of a short text works
    // as well.
    column.Max.x = left + column_w;
    float bottom = std::max(column.Max.y, top.y + k_check);

    // While the text is being edited there is neither a click area nor a bin, so clicks in the
    // editor can't fold the task.
    if (!editing) {
        const kit::Response body = kit::interact(kit::id_of(pair_id("task-row", item.id), "task-body", item.id),
                                                 column, kit::Sense::Click, {kit::Role::Button, item.text});
        kit::hand_cursor_if_hovered(body);
        if (body.clicked) {
            if (open) {
                tasks.expanded.erase(item.id);
            } else {
                tasks.expanded.insert(item.id);
                // Comments already held are not requested again. After a failed load there is no
                // entry in the map, so closing and reopening the task repeats the request.
                if (!tasks.comments.contains(item.id)) acts.push_back({Act::LoadComments{item.id}});
            }
        }
        ImGui::SetCursorScreenPos({left + column_w + k_gap, top.y});
        // Only raises the question; the strip below, drawn in this same frame, sends the deletion.
        if (row_bin(pair_id("task-bin", item.id), {k_bin, k_bin}).clicked) tasks.confirm_task = item.id;
        bottom = std::max(bottom, top.y + k_bin);
    }
    kit::return_cursor(top);
    kit::allocate({width, bottom - top.y});
    kit::space(6);

    if (tasks.confirm_task == item.id) {
        const Confirmed c = confirm_strip(pair_id("confirm-task", item.id), "Delete this task?");
        if (c.yes) {
            // Folds the task at once, since the request has yet to be carried out and the row may
            // still be drawn meanwhile.
            tasks.expanded.erase(item.id);
            acts.push_back({Act::DeleteTask{item.id}});
        }
        if (c.yes || c.no) tasks.confirm_task.reset();
        kit::space(6);
    }

    // Deleting just now closed it.
    if (open && tasks.expanded.contains(item.id)) {
        // `open` was passed in before this row handled its clicks. An opening click therefore
        // shows the detail from the next frame on, while a closing click hides it in this one.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float left = at.x + k_check + k_gap;
        ImGui::SetCursorScreenPos({left, at.y});
        kit::begin_column(left, std::max(0.f, width - k_check - k_gap));
        detail(tasks, ctx, list, item, acts);
        kit::end_column();
        kit::space(10);
    }
}

}  // namespace tarnwick::tasks
