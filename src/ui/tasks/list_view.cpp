/*
 * Draws a task list from its title down to the field for new tasks, and skips the drawing of tasks
 * that are scrolled out of view. The title row and the rename editor take turns, chosen by whether
 * `tasks.renaming` names this list. Each drawn task is wrapped in a frame whose height is
 * remembered under the task's id; in later frames that height stands in for the task when it is
 * out of sight. Editing and confirmation state lives in `tasks`, and changes to the list itself
 * are queued in `acts`.
 */
#include "ui/tasks/list_view.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "protocol/text_fold.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/buttons.hpp"
#include "kit/editor.hpp"
#include "kit/focus.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "ui/tasks/blocks.hpp"
#include "ui/tasks/item_view.hpp"
#include "ui/tasks/widgets.hpp"

namespace tarnwick::tasks {
namespace {

// The tools are level with the title's first line, while the title may wrap to several, so the two
// are placed separately and the row takes the taller one's height.
void title_row(const protocol::TaskList& list, Tasks& tasks, const Ctx& ctx) {
    const theme::Palette& p = theme::active();
    const bool manage = may_manage(list, ctx);
    // Counted afresh in each frame from the items. Only "done" counts, so a blocked task is in the
    // total alone.
    const auto done = std::count_if(list.items.begin(), list.items.end(), [](const auto& i) { return i.status == "done"; });
    const std::string counts = fmt::format("{}/{}", done, list.items.size());
    auto count_g = theme::layout_cached(theme::job(counts, p.text_faint, 12, 700));
    const float width = kit::available().x;
    // The tools' share comes off first. With 400 px, manage rights and a 24 px count, the title
    // gets 400 - 60 - 32 - 8 = 300; without those rights it gets 360.
    const float title_w = std::max(60.f, width - (manage ? 60.f : 0.f) - (count_g->width + 8) - 8);

    const ImVec2 top = ImGui::GetCursorScreenPos();
    text_block(list.title, p.text, 14.5f, 700, title_w, 20);
    // Must be read right after text_block: ImGui reports the rectangle of the last item, and the
    // tools below submit further ones.
    const float bottom = ImGui::GetItemRectMax().y;
    // The buttons and the count, from the right edge leftwards, level with
    // the title's first line.
    ImGui::SetCursorScreenPos({top.x + title_w + 8, top.y});
    // Filled from the right, so the bin stands at the edge, then Rename, then the count.
    kit::begin_row(pair_id("list-title-tools", list.id), kit::RowLayout::RightToLeft,
                   {.spacing = 2, .height = 20, .width = std::max(0.f, width - title_w - 8)});
    if (manage) {
        if (icon_button(pair_id("delete-list", list.id), icons::Icon::Trash, true, "Delete list").clicked)
            tasks.confirm_list = list.id;
        if (icon_button(pair_id("rename-list-button", list.id), icons::Icon::Edit, false, "Rename").clicked) {
            tasks.renaming = {{list.id, list.title}};
            // The same id pair as the field in rename_editor, which is how the editor knows the
            // focus is meant for it.
            tasks.pending_focus = pair_id("rename-list", list.id);
        }
        kit::space(4);
    }
    const ImRect r = kit::allocate({count_g->width, 20});
    kit::interact(pair_id("list-counts", list.id), r, kit::Sense::Hover, {kit::Role::Label, counts});
    if (ImGui::IsRectVisible(r.Min, r.Max))
        theme::paint_galley(ImGui::GetWindowDrawList(), *count_g, {r.Min.x, r.Min.y + (20 - count_g->height) * 0.5f});
    const ImRect tools = kit::end_row();
    kit::return_cursor(top);
    kit::allocate({width, std::max(bottom, tools.Max.y) - top.y});
}

// True when the editor asks to close.
bool rename_editor(const protocol::TaskList& list, Tasks& tasks, Acts& acts) {
    const theme::Palette& p = theme::active();
    const kit::Id field = pair_id("rename-list", list.id);
    // Points into `tasks.renaming`; list_view tests that it is set before the call and resets it
    // afterwards.
    std::string& title = tasks.renaming->second;
    bool close = false;
    // The field stands outside the row: it lays itself out in a column.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    const float field_w = std::max(60.f, width - 150);
    take_pending_focus(tasks, field);
    const kit::EditResponse e = small_field(field, title, "List title", field_w);
    ImGui::SetCursorScreenPos({top.x + field_w + 8, top.y});
    kit::begin_row(pair_id("rename-list-row", list.id), kit::RowLayout::LeftToRight,
                   {.spacing = 8, .height = 34, .width = std::max(0.f, width - field_w - 8)});
    const bool save = kit::primary(std::nullopt, "Save", false, 32, 0).clicked || e.submitted;
    if (kit::secondary(std::nullopt, "Cancel", false, 32, 0, p.text).clicked) close = true;
    kit::end_row();
    kit::return_cursor(top);
    kit::allocate({width, 34});
    // A blank title leaves the editor open and sends nothing, and Cancel takes precedence over
    // Save.
    if (save && !close && !protocol::is_blank(title)) {
        acts.push_back({Act::RenameList{list.id, title}});
        close = true;
    }
    return close;
}

void add_row(const protocol::TaskList& list, Tasks& tasks, Acts& acts) {
    const theme::Palette& p = theme::active();
    const kit::Id field = pair_id("add-task", list.id);
    // Drafts are kept per list; the first drawing of a list creates an empty one.
    std::string& text = tasks.add_drafts[list.id];
    // Taken once, before the field can change the text, so the width kept free for the round
    // button and the button itself agree within a frame.
    const bool filled = !protocol::is_blank(text);
    // The text stays in the field until the service has taken it.
    const bool sending = tasks.is_sending(Draft::AddTask, list.id);
    bool add = false;
    kit::begin_row(pair_id("add-task-row", list.id), kit::RowLayout::LeftToRight, {.spacing = 10, .height = 28});
    const ImRect spot = kit::allocate({20, 20});
    if (ImGui::IsRectVisible(spot.Min, spot.Max)) {
        const ImVec2 c = spot.GetCenter();
        kit::paint_icon(ImGui::GetWindowDrawList(), {{c.x - 8, c.y - 8}, {c.x + 8, c.y + 8}}, icons::Icon::Plus,
                        p.text_faint);
    }
    kit::EditOptions o;
    o.font_size = 14;
    o.colour = p.text;
    o.hint = "Add a task…";
    o.hint_colour = p.text_faint;
    o.enter = kit::EnterKey::KeepsFocus;
    // The row's available width still holds the gap before the field; when
    // filled, leave room for the round button and its gap too.
    o.width = std::max(1.f, kit::available().x - 10 - (filled ? 38.f : 0.f));
    // Of 300 px available, an empty field takes 290 and a filled one 252; the extra 38 are the 28
    // px button and its 10 px gap.
    const kit::EditResponse e = kit::edit_text(field, text, o);
    if (e.focused) {
        const ImRect f = e.widget.rect;
        ImGui::GetWindowDrawList()->AddLine({f.Min.x, f.Max.y + 2}, {f.Max.x, f.Max.y + 2},
                                            kit::to_draw(p.border_strong), 1);
    }
    if (kit::entered(e)) add = true;
    if (filled) {
        const ImRect r = kit::allocate({28, 28});
        const kit::Response b = kit::interact(pair_id("add-task-button", list.id), r, kit::Sense::Click,
                                              {kit::Role::Button, "Add"});
        kit::hand_cursor_if_hovered(b);
        kit::hover_text(b, "Add");
        if (ImGui::IsRectVisible(r.Min, r.Max)) {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const ImVec2 c = r.GetCenter();
            dl->AddCircleFilled(c, 14, kit::to_draw(b.hovered ? p.accent_text : p.accent_line), 0);
            kit::paint_icon(dl, {{c.x - 7.5f, c.y - 7.5f}, {c.x + 7.5f, c.y + 7.5f}}, icons::Icon::Check,
                            kit::k_white);
        }
        if (b.clicked) {
            add = true;
            // Returns the focus to the field after a click on the button, so that several tasks
            // can be entered in a row.
            kit::request_focus(field);
        }
    }
    kit::end_row();
    // Enter and the button meet here, so one frame queues at most one task. The draft is left
    // untouched.
    if (add && filled && !sending) acts.push_back({Act::AddTask{list.id, text}});
}

}  // namespace

// A list without a recorded creator, or a user whose id is empty, passes only through the
// administrator or room owner flags.
bool may_manage(const protocol::TaskList& list, const Ctx& ctx) {
    return ctx.admin || ctx.room_owner || (list.created_by && !ctx.me.empty() && *list.created_by == ctx.me);
}

void list_view(const protocol::TaskList& list, Tasks& tasks, Acts& acts, const Ctx& ctx) {
    const theme::Palette& p = theme::active();
    // No vertical item spacing, so a skipped task takes up exactly its remembered height and
    // nothing is added between tasks.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    if (tasks.renaming && tasks.renaming->first == list.id) {
        if (rename_editor(list, tasks, acts)) tasks.renaming.reset();
    } else {
        title_row(list, tasks, ctx);
    }
    kit::space(8);
    progress(list.items);
    kit::space(6);
    if (tasks.confirm_list == list.id) {
        const Confirmed c = confirm_strip(pair_id("confirm-list", list.id), "Delete this list and all its tasks?");
        if (c.yes) acts.push_back({Act::DeleteList{list.id}});
        // Either answer closes the strip. After a yes the list is still drawn until it is gone
        // from the data.
        if (c.yes || c.no) tasks.confirm_list.reset();
        kit::space(6);
    }
    bool open_before = false;
    for (const auto& item : list.items) {
        const bool open = tasks.expanded.contains(item.id);
        // Two open tasks in a row stay two blocks, not one filled run.
        if (open && open_before) kit::space(4);
        // Set before a task may be skipped, so the gap between two open neighbours is kept even
        // when the first is out of view.
        open_before = open;
        // A task out of view takes the height it had when last drawn: a long
        // list costs what is seen of it.
        const kit::Id height_key = pair_id("task-height", item.id);
        // Empty until the task has been drawn once, so a new task is always laid out at least
        // once, even out of view.
        const std::optional<float> known = kit::recall_float(height_key);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float width = kit::available().x;
        // With forty tasks of 50 px in a 500 px view, only about ten are laid out, while the rest
        // still add up to the full 2000 px of scroll height.
        if (known && !ImGui::IsRectVisible(at, {at.x + width, at.y + *known})) {
            kit::allocate({width, *known});
            continue;
        }
        // A closed task goes through the same frame without fill or margin, because the returned
        // rectangle is what gives the height to remember.
        const ImRect r = framed(open ? std::optional(p.control_bg) : std::nullopt, std::nullopt, 12,
                                open ? kit::Margin{6, 6, 0, 0} : kit::Margin{},
                                [&] { item_view(item, acts, tasks, ctx, open, list); });
        // Refreshed whenever the task is drawn, so opening it or wrapping its text differently
        // corrects the stored height.
        kit::remember_float(height_key, r.GetHeight());
    }
    kit::space(2);
    add_row(list, tasks, acts);
    ImGui::PopStyleVar();
}

}  // namespace tarnwick::tasks
