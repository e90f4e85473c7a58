/*
 * Draws the control that assigns a person to a task, as a chip and a popup that meet through kit
 * memory keyed by the task's id. The chip stores its rectangle and flips the open flag; the popup
 * reads both and clears the flag when it closes. The search text lives in Tasks, one string for
 * whichever task is being assigned. A choice is not applied here but pushed onto the caller's
 * Acts.
 */
#include "ui/tasks/assignee_picker.hpp"

#include <algorithm>

#include "protocol/text_fold.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/cards.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/input.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/overlay.hpp"
#include "kit/raised.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "ui/tasks/widgets.hpp"

namespace tarnwick::tasks {
namespace {

constexpr float k_width = 248;
constexpr float k_list_height = 260;  // at most; it scrolls beyond

// The open and anchor keys derive from the chip's id, so each task keeps its own state and the
// chip and popup find the same entries.
kit::Id chip_id(std::int32_t task) { return pair_id("assignee", task); }
kit::Id open_key(std::int32_t task) { return kit::id_of(chip_id(task), "open"); }
kit::Id anchor_key(std::int32_t task) { return kit::id_of(chip_id(task), "anchor"); }

// Nobody is the empty string from here on, which is also the id of the "Nobody" row, so the two
// compare equal.
std::string current_of(const protocol::TaskItem& task) { return task.assignee_id.value_or(""); }

// A round spot with an icon, standing for nobody (or for an unassigned chip).
void spot(ImDrawList* dl, const ImRect& r, icons::Icon icon, float icon_side) {
    const theme::Palette& p = theme::active();
    dl->AddCircleFilled(r.GetCenter(), r.GetWidth() * 0.5f, kit::to_draw(p.accent_soft), 0);
    kit::paint_icon(dl, kit::square_at(r.GetCenter(), icon_side), icon, p.accent_text);
}

// One row of the list; true when clicked.
bool person_row(const std::string& id, const std::string& name, bool selected, const Ctx& ctx) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({kit::available().x, 36});
    // The row's id comes from the person and not from the position in the list, so it holds while
    // the search adds or removes rows around it.
    const kit::Response resp = kit::interact(kit::id_of(kit::id_of("assign-row"), id.empty() ? "nobody" : id), r,
                                             kit::Sense::Click, {kit::Role::MenuItem, name, selected ? "selected" : ""});
    kit::hand_cursor_if_hovered(resp);
    // A row scrolled out of view still takes its space and reports its response; only the painting
    // is skipped.
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return resp.clicked;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (resp.hovered) kit::fill_rect(dl, r, 8, p.control_hover_bg);
    const float cy = r.GetCenter().y;
    const ImRect pic({r.Min.x + 9, cy - 11}, {r.Min.x + 31, cy + 11});
    if (id.empty()) spot(dl, pic, icons::Icon::X, 10);
    else face(dl, pic, ctx, id, name);
    const int weight = selected ? 700 : 500;
    const float text_left = pic.Max.x + 10;
    // 34 is kept free at the right for the check mark, selected or not. In a row 238 wide the text
    // starts at 31 + 10 = 41 and gets 163.
    const std::string shown = kit::fit(name, 13.5f, weight, std::max(0.f, r.Max.x - 34 - text_left));
    theme::paint_text(dl, theme::LEFT_CENTER, shown, p.text, {text_left, cy}, 13.5f, weight);
    if (selected) kit::paint_icon(dl, kit::square_at({r.Max.x - 16, cy}, 15), icons::Icon::Check, p.accent_text);
    return resp.clicked;
}

}  // namespace

void assignee_chip(const protocol::TaskItem& task, Tasks& tasks, const Ctx& ctx) {
    const theme::Palette& p = theme::active();
    const std::string current = current_of(task);
    const bool unassigned = current.empty();
    const std::string label = unassigned ? "Assign" : ctx.person(current, task.assignee_name);
    // The limit of 150 on the name keeps a long one from stretching the chip.
    const std::string shown = kit::fit(label, 12.5f, 600, 150);
    auto g = theme::layout_cached(theme::job(shown, p.text, 12.5f, 600));
    // The 60 beyond the text is 33 before it (4 margin, 22 picture, 7 gap) and 27 after it, where
    // the chevron sits.
    const ImRect r = kit::allocate({g->width + 60, 30});
    const kit::Response resp = kit::interact(chip_id(task.id), r, kit::Sense::Click, {kit::Role::Button, label});
    // Read before the click is handled, so in the frame of a click the chip still paints its old
    // state, while a popup drawn after it sees the new one.
    const bool open = kit::recall<bool>(open_key(task.id)).value_or(false);
    kit::hand_cursor_if_hovered(resp);
    if (!open) kit::hover_text(resp, "Assignee");  // it would cover the search
    // Stored before the visibility check, so the anchor follows the chip even when it is scrolled
    // out of view.
    kit::remember_rect(anchor_key(task.id), r);
    if (resp.clicked) {
        // The query is shared by all tasks, so without this the last search would filter the next
        // popup.
        tasks.assign_query.clear();
        kit::remember<bool>(open_key(task.id), !open);
    }
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const bool lit = open || resp.hovered;
    kit::fill_rect(dl, r, kit::k_pill, lit ? p.control_hover_bg : p.control_bg);
    kit::stroke_inside(dl, r, kit::k_pill, 1, lit ? p.border_strong : p.border);
    const float cy = r.GetCenter().y;
    const ImRect pic({r.Min.x + 4, cy - 11}, {r.Min.x + 26, cy + 11});
    if (unassigned) spot(dl, pic, icons::Icon::UserPlus, 12);
    else face(dl, pic, ctx, current, label);
    theme::paint_text(dl, theme::LEFT_CENTER, shown, unassigned ? p.text_muted : p.text, {pic.Max.x + 7, cy}, 12.5f,
                      600);
    kit::paint_icon(dl, kit::square_at({r.Max.x - 15.5f, cy}, 13), icons::Icon::ChevronDown, p.text_faint);
}

void assignee_popup(const protocol::TaskItem& task, Tasks& tasks, const Ctx& ctx, Acts& acts) {
    // Without a remembered rectangle there is nothing to place the popup against, so an open flag
    // alone draws nothing.
    const auto anchor = kit::recall_rect(anchor_key(task.id));
    if (!kit::recall<bool>(open_key(task.id)).value_or(false) || !anchor) return;
    const kit::Id popup = pair_id("assign-popup", task.id);
    const auto last = kit::area_rect(popup);
    // The height is the one from the popup's last layout; 320 is the guess until there is one.
    const ImVec2 pos = kit::place_popup(*anchor, {k_width, last ? last->GetHeight() : 320.f});
    kit::begin_popup(popup, pos);
    kit::paint_raised(kit::popup_look(12));
    // No vertical spacing between items, so the gaps are those given by kit::space. The list
    // pushes its own value of 1 inside this one, and each push has its pop below.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    kit::begin_column(pos.x, k_width);  // the rule and the list take the popup's width, not the window's
    kit::space(8);
    const kit::Id search = pair_id("assign-search", task.id);
    // Typing goes to the search at once; not while a row is being pressed,
    // since taking the focus then would cancel the row's click.
    if (!kit::has_focus(search) && kit::nothing_focused() && !ImGui::IsAnyItemActive() &&
        !ImGui::IsMouseDown(ImGuiMouseButton_Left))
        kit::request_focus(search);
    kit::begin_column(pos.x + 8, k_width - 16);
    const kit::EditResponse field =
        kit::field_with(search, tasks.assign_query, "Find a person\xE2\x80\xA6", 34, icons::Icon::Search, 8);
    kit::end_column();
    kit::space(6);
    kit::rule();

    const std::string current = current_of(task);
    const std::string query = protocol::fold_query(tasks.assign_query);
    // The pointers lead into ctx.people, which must stay unchanged until the Enter handling below
    // has used them.
    std::vector<const std::pair<std::string, std::string>*> matches;
    // A match may be anywhere in the lowercased name: the folded query "ann" finds "Joanna". An
    // empty query keeps everyone, in the order of ctx.people.
    for (const auto& entry : ctx.people)
        if (query.empty() || protocol::lower(entry.second).find(query) != std::string::npos) matches.push_back(&entry);

    std::optional<std::string> chosen;
    kit::begin_scroll(pair_id("assign-list", task.id), {.max_height = k_list_height, .shrink = true});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 1});
    kit::begin_column(ImGui::GetCursorScreenPos().x + 5, k_width - 10);
    kit::space(5);
    // Offered only while the search is empty. An empty string in chosen means unassign, whereas an
    // unset chosen means that no row was clicked.
    if (query.empty() && person_row("", "Nobody", current.empty(), ctx)) chosen = "";
    for (const auto* m : matches)
        if (person_row(m->first, m->second, m->first == current, ctx)) chosen = m->first;
    if (matches.empty() && !query.empty()) {
        kit::space(8);
        kit::wrapped_label("Nobody here by that name.", theme::active().text_faint, 13, kit::available().x, 400, true);
        kit::space(8);
    }
    kit::space(5);
    kit::end_column();
    ImGui::PopStyleVar();
    const kit::ScrollOutput list = kit::end_scroll();
    // The popup is as high as it measured last frame, which holds the list
    // back to what it had then: the room the list wants is taken below it,
    // and the next frame's popup has it.
    const float short_by = std::min(k_list_height, list.content_size.y) - list.visible.GetHeight();
    // With 400 of content and 120 visible, the list wants its cap of 260, so 140 is added.
    // Differences up to half a unit are ignored.
    if (short_by > 0.5f) kit::allocate({1, short_by});
    kit::end_column();
    ImGui::PopStyleVar();
    bool close = false;
    // Enter takes the first match, but only for a typed search, so Enter in an empty field assigns
    // nobody by accident. A row clicked in the same frame wins.
    if ((field.enter || field.submitted) && !chosen && !query.empty() && !matches.empty()) chosen = matches.front()->first;
    if (chosen) close = true;
    const kit::PopupResult ended = kit::end_popup(*anchor);
    if (ended.close) close = true;
    if (close) kit::remember<bool>(open_key(task.id), false);
    // Picking the current assignee closes the popup without pushing an act.
    if (chosen && *chosen != current) acts.push_back({Act::Assign{task.id, *chosen}});
}

}  // namespace tarnwick::tasks
