/*
 * Lays out and handles the opened part of a task once per frame, in ImGui's immediate mode. The
 * entry point calls the status row, the note form when it is open for this task, the thread and
 * the comment box, from top to bottom. Clicks take two paths: form, editor and confirmation state
 * is written straight into `tasks`, while requests are appended to `acts` and leave the drawn task
 * unchanged. Text fields edit strings held in `tasks`, so drafts outlast the frame. Blocks placed
 * by absolute position end by putting the cursor back and claiming their full size, which lets the
 * next block start below them.
 */
#include "ui/tasks/detail.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "protocol/text_fold.hpp"
#include "protocol/time_text.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/avatars.hpp"
#include "kit/buttons.hpp"
#include "kit/editor.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "ui/tasks/assignee_picker.hpp"
#include "ui/tasks/blocks.hpp"
#include "ui/tasks/widgets.hpp"

namespace tarnwick::tasks {
namespace {

// Side lengths in pixels of the round mark's square and of the bin button. comment_row takes both,
// with an 8 px gap each, off the row's width to find the text column.
constexpr float k_marker = 22, k_bin = 28;
const kit::Rgba k_on_warning = kit::rgba(0x1D1405FF);

// Guards painting only. Space is still allocated and input still registered when this is false, so
// the layout doesn't depend on the scroll position.
bool visible(const ImRect& r) { return ImGui::IsRectVisible(r.Min, r.Max); }

// "Done" or "Reopen", "Stuck", the assignee chip, and Edit at the right.
void status_row(Tasks& tasks, const Ctx& ctx, const protocol::TaskItem& item, Acts& acts) {
    const theme::Palette& p = theme::active();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    // Edit keeps the top right corner; the chips wrap in the rest, their
    // lines as far apart as the chips.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 6});
    // The chips wrap 34 px short of the right edge: 28 for the Edit button and 6 for the gap, so
    // 300 px leave 266. The clamp keeps a very narrow panel from giving a negative width.
    kit::begin_row(pair_id("task-status", item.id), kit::RowLayout::Wrapping,
                   {.spacing = 6, .width = std::max(0.f, width - 28 - 6)});
    // A done task offers Reopen, while any other status, blocked included, offers Done. Stuck is
    // tested separately below, so a done task shows it beside Reopen and a blocked one doesn't
    // show it at all.
    if (item.status == "done") {
        if (chip(pair_id("task-reopen", item.id), icons::Icon::Reply, "Reopen", p.control_hover_bg, p.text, true).clicked)
            acts.push_back({Act::SetStatus{item.id, "open"}});
    } else if (chip(pair_id("task-done", item.id), icons::Icon::Check, "Done", p.accent_soft, p.accent_text, false)
                   .clicked) {
        acts.push_back({Act::SetStatus{item.id, "done"}});
    }
    if (item.status != "blocked" &&
        chip(pair_id("task-stuck", item.id), icons::Icon::Alert, "Stuck", p.warning_soft, p.warning, false).clicked) {
        // There is one note slot for the whole panel, so this replaces a note begun on another
        // task. Nothing is sent yet; the form's own button does that. The focus id has to be built
        // from the same pair as in stuck_form, or the field would not recognise the request.
        tasks.stuck_note = {{item.id, ""}};
        tasks.pending_focus = pair_id("stuck-note", item.id);
    }
    assignee_chip(item, tasks, ctx);
    const ImRect row = kit::end_row();
    ImGui::PopStyleVar();
    ImGui::SetCursorScreenPos({top.x + width - 28, top.y});
    if (icon_button(pair_id("task-edit", item.id), icons::Icon::Edit, false, "Edit").clicked) {
        tasks.editing = {{item.id, item.text}};
        tasks.pending_focus = pair_id("edit-task", item.id);
    }
    // Placing Edit by hand moved the cursor, so the block is claimed again from its top corner.
    // Its height is that of the wrapped chips, but at least the 28 px of the Edit button.
    kit::return_cursor(top);
    kit::allocate({width, std::max(row.Max.y, top.y + 28) - top.y});
    assignee_popup(item, tasks, ctx, acts);
}

// The amber button of the note form; true when clicked.
bool mark_stuck_button(kit::Id id) {
    const std::string_view text = "Mark as stuck";
    // The 44 px beside the text are 12 of padding, a 14 px icon, a 6 px gap and 12 of padding at
    // the right; the text therefore starts at 12 + 14 + 6 = 32.
    auto g = theme::layout_cached(theme::job(text, k_on_warning, 13, 600));
    const ImRect r = kit::allocate({g->width + 44, 32});
    const kit::Response resp = kit::interact(id, r, kit::Sense::Click, {kit::Role::Button, text});
    kit::hand_cursor_if_hovered(resp);
    if (visible(r)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const float cy = r.GetCenter().y;
        kit::fill_rect(dl, r, 8, theme::active().warning);
        kit::paint_icon(dl, kit::square_at({r.Min.x + 12 + 7, cy}, 14), icons::Icon::Alert, k_on_warning);
        theme::paint_galley(dl, *g, {r.Min.x + 32, cy - g->height * 0.5f});
    }
    return resp.clicked;
}

// Needs `tasks.stuck_note` to be set, since it is dereferenced without a test; detail checks that
// and the task's id first.
void stuck_form(Tasks& tasks, const protocol::TaskItem& item, Acts& acts) {
    const theme::Palette& p = theme::active();
    const kit::Id field = pair_id("stuck-note", item.id);
    // Refers to the string inside the optional, so the form may be reset only after the last use
    // of `note`, at the very end.
    std::string& note = tasks.stuck_note->second;
    framed(p.inset_bg, p.border, 12, {12, 12, 9, 9}, [&] {
        take_pending_focus(tasks, field);
        kit::EditOptions o;
        o.multiline = true;
        o.font_size = 14;
        o.colour = p.text;
        o.hint = "What\xE2\x80\x99s the problem? (optional)";
        o.hint_colour = p.text_faint;
        o.min_rows = 2;
        // Two rows of 14 px text at 1.4 line height, 39.2 px, which matches `min_rows`.
        o.max_height = 2 * 14 * 1.4f;
        o.enter = kit::EnterKey::NewLine;
        kit::edit_text(field, note, o);
    });
    kit::space(8);
    bool close = false;
    // Filled from the right edge leftwards: the amber button comes first and stands outermost,
    // with Cancel to its left.
    kit::begin_row(pair_id("stuck-buttons", item.id), kit::RowLayout::RightToLeft, {.spacing = 8, .height = 32});
    if (mark_stuck_button(pair_id("mark-stuck", item.id))) {
        // The note is optional, so unlike a comment it goes out without a test for blank text.
        acts.push_back({Act::MarkStuck{item.id, note}});
        close = true;
    }
    if (kit::secondary(std::nullopt, "Cancel", false, 32, 0, p.text).clicked) close = true;
    kit::end_row();
    if (close) tasks.stuck_note.reset();
}

// With a user id the name comes from `ctx`, and the name stored in the comment is only handed
// along as a fallback. Without an id the stored name is used, or "Someone" when that is absent
// too.
std::string author_of(const protocol::TaskComment& c, const Ctx& ctx) {
    if (c.user_id) {
        const std::optional<std::string_view> fallback =
            c.user_name ? std::optional<std::string_view>(*c.user_name) : std::nullopt;
        return ctx.person(*c.user_id, fallback);
    }
    return c.user_name.value_or("Someone");
}

// The leading space belongs to the result because it is appended directly to the author's name. A
// written comment, or a kind not listed here, gets no action text.
std::string_view action_of(std::string_view kind) {
    if (kind == "blocked") return " marked it stuck";
    if (kind == "done") return " marked it done";
    if (kind == "open") return " reopened it";
    return "";
}

// A status change's round mark, or the author's initials for a comment.
void marker(ImDrawList* dl, const ImRect& r, const protocol::TaskComment& c, std::string_view author) {
    const theme::Palette& p = theme::active();
    const ImVec2 centre = r.GetCenter();
    // Returns nothing, which lets the lines below both draw a status mark and leave the function.
    // Whatever is not one of the three status changes falls through to the initials.
    auto mark = [&](kit::Rgba fill, icons::Icon icon, kit::Rgba ink) {
        dl->AddCircleFilled(centre, k_marker * 0.5f, kit::to_draw(fill), 0);
        kit::paint_icon(dl, kit::square_at(centre, 12), icon, ink);
    };
    if (c.kind == "blocked") return mark(p.warning_soft, icons::Icon::Alert, p.warning);
    if (c.kind == "done") return mark(p.accent_soft, icons::Icon::Check, p.accent_text);
    if (c.kind == "open") return mark(p.control_hover_bg, icons::Icon::Reply, p.text_faint);
    // The colour is looked up by user id where there is one, and by the shown name otherwise.
    const std::string_view key = c.user_id ? std::string_view(*c.user_id) : author;
    const kit::Rgba fill = kit::AVATAR_COLOURS[kit::avatar_colour_index(key, author)];
    dl->AddCircleFilled(centre, k_marker * 0.5f, kit::to_draw(fill), 0);
    theme::paint_text(dl, theme::CENTER_CENTER, theme::initials(author), kit::initials_colour(fill), centre, 9, 700);
}

void comment_row(Tasks& tasks, const Ctx& ctx, const protocol::TaskList& list, const protocol::TaskComment& c) {
    const theme::Palette& p = theme::active();
    const bool deletable = may_delete_comment(c, list, ctx);
    const std::string author = author_of(c, ctx);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    const ImRect mark(top, {top.x + k_marker, top.y + k_marker});
    // The mark has no text of its own, so the comment's kind is registered as its label.
    kit::interact(pair_id("comment-mark", c.id), mark, kit::Sense::Hover, {kit::Role::Other, c.kind});
    if (visible(mark)) marker(ImGui::GetWindowDrawList(), mark, c, author);

    const float left = top.x + k_marker + 8;
    const float rest = std::max(0.f, width - k_marker - 8);
    // With 300 px and a bin, `rest` is 300 - 22 - 8 = 270 and the column 270 - 28 - 8 = 234. The
    // column starts at 30, so the bin spans 272 to 300 and ends flush with the row.
    const float column_w = deletable ? std::max(60.f, rest - k_bin - 8) : rest;
    ImGui::SetCursorScreenPos({left, top.y});
    kit::begin_column(left, column_w);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 2});
    {
        // For a written comment the action is empty and the tail is just the dot and the time.
        const std::string tail = fmt::format("{} \xC2\xB7 {}", action_of(c.kind), protocol::comment_time_text(c.created_at));
        theme::LayoutJob job = theme::job(author, p.text, 12, 600);
        // Appended to the same job in a lighter format, so that name and tail wrap together as one
        // paragraph.
        job.append(tail, 0, theme::format(p.text_faint, 12, 400));
        job.wrap.max_width = std::max(1.f, column_w);
        auto g = theme::layout_cached(job);
        const ImRect r = kit::allocate({column_w, g->height});
        const std::string line = author + tail;
        kit::interact(pair_id("comment-head", c.id), r, kit::Sense::Hover, {kit::Role::Label, line});
        if (visible(r)) theme::paint_galley(ImGui::GetWindowDrawList(), *g, r.Min);
    }
    if (!c.body.empty()) text_block(c.body, p.text, 13, 400, column_w, 0);
    ImGui::PopStyleVar();
    const ImRect column = kit::end_column();
    // A short text can end above the bottom of the 22 px mark, and a deletable row must also hold
    // the 28 px bin, so the row takes the lowest of these edges.
    float bottom = std::max(column.Max.y, mark.Max.y);
    if (deletable) {
        ImGui::SetCursorScreenPos({left + column_w + 8, top.y});
        if (row_bin(pair_id("comment-bin", c.id), {k_bin, k_bin}).clicked) tasks.confirm_comment = c.id;
        bottom = std::max(bottom, top.y + k_bin);
    }
    kit::return_cursor(top);
    kit::allocate({width, bottom - top.y});
}

void comment_list(Tasks& tasks, const Ctx& ctx, const protocol::TaskList& list, const protocol::TaskItem& item,
                  Acts& acts) {
    const theme::Palette& p = theme::active();
    // Looked up with find because operator[] would insert an empty thread. That would show "No
    // comments yet." for an unloaded task and keep item_view from asking for its comments.
    const auto it = tasks.comments.find(item.id);
    if (it == tasks.comments.end()) {
        // A failed load is not "no comments": reopening the task asks again.
        const bool failed = tasks.comments_failed.contains(item.id);
        kit::label(failed ? "Couldn\xE2\x80\x99t load the comments." : "Loading\xE2\x80\xA6", p.text_faint, 12.5f);
        return;
    }
    if (it->second.empty()) {
        kit::label("No comments yet.", p.text_faint, 12.5f);
        return;
    }
    bool first = true;
    for (const auto& c : it->second) {
        if (!first) kit::space(8);
        first = false;
        comment_row(tasks, ctx, list, c);
        // An unset confirmation equals no id, so the strip appears under the one matching comment
        // only.
        if (tasks.confirm_comment != c.id) continue;
        kit::space(6);
        const Confirmed answer = confirm_strip(pair_id("confirm-comment", c.id), "Delete this comment?");
        // The deletion is only queued, so the vector being walked here stays as it is.
        if (answer.yes) acts.push_back({Act::DeleteComment{item.id, c.id}});
        if (answer.yes || answer.no) tasks.confirm_comment.reset();
    }
}

void comment_box(Tasks& tasks, const protocol::TaskItem& item, Acts& acts) {
    const theme::Palette& p = theme::active();
    const kit::Id field = pair_id("task-comment", item.id);
    // Creates an empty draft the first time a task's box is drawn. Each task keeps its own, so
    // switching between tasks doesn't mix texts.
    std::string& draft = tasks.comment_drafts[item.id];
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    // The 34 px are a 6 px gap and the 28 px Send button: of 300 px the field gets 266 and the
    // button spans 272 to 300. Its offsets of 3 and 31 centre it in the 34 px height.
    const float field_w = std::max(60.f, width - 34);
    kit::begin_column(top.x, field_w);
    const kit::EditResponse e = kit::field_with(field, draft, "Write a comment\xE2\x80\xA6", 34, std::nullopt, 17,
                                                false, true);
    kit::end_column();
    const ImRect r({top.x + field_w + 6, top.y + 3}, {top.x + field_w + 6 + 28, top.y + 31});
    const kit::Response send = kit::interact(pair_id("comment-send", item.id), r, kit::Sense::Click,
                                             {kit::Role::Button, "Send"});
    kit::hand_cursor_if_hovered(send);
    kit::hover_text(send, "Send");
    if (visible(r)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (send.hovered) kit::fill_rect(dl, r, 8, p.control_hover_bg);
        kit::paint_icon(dl, kit::square_at(r.GetCenter(), 15), icons::Icon::Send, p.accent_text);
    }
    kit::return_cursor(top);
    kit::allocate({width, 34});
    // A click on Send returns the focus to the field, even when the test below sends nothing.
    if (send.clicked) kit::request_focus(field);
    // The text stays in the field until the service has taken it, and is
    // not sent a second time meanwhile.
    if ((kit::entered(e) || send.clicked) && !protocol::is_blank(draft) &&
        !tasks.is_sending(Draft::Comment, item.id))
        acts.push_back({Act::PostComment{item.id, draft}});
}

}  // namespace

// The kind is tested first, so recorded status changes are refused to administrators too. The
// empty user id is refused before the comparisons, since it would otherwise match an author or
// creator id stored as an empty string; an absent id matches nobody.
bool may_delete_comment(const protocol::TaskComment& comment, const protocol::TaskList& list, const Ctx& ctx) {
    if (comment.kind != "comment") return false;
    if (ctx.admin || ctx.room_owner) return true;
    if (ctx.me.empty()) return false;
    return comment.user_id == ctx.me || list.created_by == ctx.me;
}

void detail(Tasks& tasks, const Ctx& ctx, const protocol::TaskList& list, const protocol::TaskItem& item, Acts& acts) {
    // With no vertical item spacing, the gaps between the blocks are exactly the explicit
    // kit::space calls.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    status_row(tasks, ctx, item, acts);
    // Tested after status_row, so a click on Stuck opens the form within the same frame.
    if (tasks.stuck_note && tasks.stuck_note->first == item.id) {
        kit::space(8);
        stuck_form(tasks, item, acts);
    }
    kit::space(8);
    comment_list(tasks, ctx, list, item, acts);
    kit::space(8);
    comment_box(tasks, item, acts);
    ImGui::PopStyleVar();
}

}  // namespace tarnwick::tasks
