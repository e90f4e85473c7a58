/*
 * Collects a title and a block of task lines, and turns them into one request to create a list.
 * `tasks.new_list` decides what is shown: unset gives the button, set gives the form, and its two
 * strings are the fields' contents.
 */
#include "ui/tasks/new_list_form.hpp"

#include "protocol/text_fold.hpp"
#include "tasks/pasted_lines.hpp"
#include "theme/palette.hpp"
#include "kit/buttons.hpp"
#include "kit/editor.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"
#include "ui/tasks/blocks.hpp"
#include "ui/tasks/widgets.hpp"

namespace tarnwick::tasks {
namespace {

const kit::Id k_title = kit::id_of("new-list-title");
const kit::Id k_items = kit::id_of("new-list-items");

}  // namespace

void new_list_button(Tasks& tasks) {
    if (tasks.new_list) return;
    if (kit::primary(icons::Icon::Plus, "New list", false, 32, 0).clicked) {
        tasks.new_list = {{"", ""}};
        tasks.pending_focus = k_title;
    }
}

void new_list_form(Tasks& tasks, Acts& acts) {
    if (!tasks.new_list) return;
    const theme::Palette& p = theme::active();
    // These names refer into the optional, so it is reset only after the frame's contents have
    // been drawn.
    auto& [title, items] = *tasks.new_list;
    bool close = false;
    framed(p.accent_wash, std::nullopt, 12, kit::Margin::all(12), [&] {
        take_pending_focus(tasks, k_title);
        // Both fields look for a pending focus: the title after the form opens, the tasks field
        // after Enter in the title.
        take_pending_focus(tasks, k_items);
        const kit::EditResponse t = kit::field_with(k_title, title, "List title", 40, std::nullopt, 12);
        // From the next frame on: the tasks field, drawn below in this one,
        // would take this Enter as a line break.
        if (t.submitted) tasks.pending_focus = k_items;
        kit::space(8);
        framed(p.inset_bg, p.border, 12, kit::Margin::xy(12, 9), [&] {
            kit::EditOptions o;
            o.multiline = true;
            o.font_size = 14;
            o.colour = p.text;
            o.hint = "Tasks, one per line";
            o.hint_colour = p.text_faint;
            o.min_rows = 4;
            // Four rows of 14 px text at 1.4 line height, 78.4 px.
            o.max_height = 4 * 14 * 1.4f;
            o.enter = kit::EnterKey::NewLine;
            kit::edit_text(k_items, items, o);
        });
        kit::space(8);
        kit::begin_row(kit::id_of("new-list-buttons"), kit::RowLayout::RightToLeft, {.spacing = 8, .height = 34});
        // While the list is being made the texts stay, and are not sent twice.
        const bool ready = !protocol::is_blank(title) && !tasks.is_sending(Draft::NewList, 0);
        // `ready` is tested beside the click too, so nothing is sent while it is false. The form
        // stays open after sending; Cancel discards both texts.
        if (kit::primary(std::nullopt, "Create list", false, 34, 0, ready).clicked && ready)
            acts.push_back({Act::CreateList{std::string(protocol::trim(title)), tasks_of_lines(items)}});
        if (kit::secondary(std::nullopt, "Cancel", false, 34, 0, p.text).clicked) close = true;
        kit::end_row();
    });
    if (close) tasks.new_list.reset();
}

}  // namespace tarnwick::tasks
