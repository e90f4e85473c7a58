/*
 * Draws the room's switched-on sections stacked in one column, inside one of two shells: a panel
 * at the right or a whole page with a back button. Both shells go through details, which adds the
 * leave button on a narrow members page and otherwise hands straight over to details_body. The
 * switches are flags in app, and several may be on at once.
 */
#include <algorithm>

#include "app/app.hpp"
#include "app/task_actions.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/conversation/conversation.hpp"
#include "ui/details/details.hpp"
#include "kit/buttons.hpp"
#include "kit/cards.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/tool_ink.hpp"
#include "ui/tasks/panel.hpp"

namespace tarnwick::ui {
namespace {

constexpr float k_gap = 8;

const char* page_title(const app::App& app) {
    // The first match names the page, so tasks together with members reads "Tasks". This is not
    // the order details_body draws in: there the files come before the members.
    if (app.tasks_open) return "Tasks";
    if (app.details_open) return "Members";
    if (app.show_pins) return "Pinned messages";
    if (app.show_files) return "Shared files";
    return "Search history";
}

void close_all(app::App& app) {
    app.details_open = app.show_pins = app.show_files = app.show_history = app.tasks_open = false;
}

// The leave button stays at the bottom of the narrow members page while
// the sections above it scroll.
void with_leave_button(app::App& app) {
    const ImRect all = kit::free_rect();
    constexpr float k_button = 44, k_below = 4, k_above = 10;
    const float body_bottom = all.Max.y - k_below - k_button - k_above;
    // With free space from 100 to 700 the sections get 100 to 642 and the button 652 to 696. On a
    // page too short for both, the region's bottom is held at its top and doesn't go above it.
    kit::begin_region(kit::id_of("details-sections"), {all.Min, {all.Max.x, std::max(all.Min.y, body_bottom)}});
    details_body(app);
    kit::end_region();
    kit::begin_region(kit::id_of("details-leave"),
                      {{all.Min.x, all.Max.y - k_below - k_button}, {all.Max.x, all.Max.y - k_below}});
    if (kit::danger("Leave this room", true, k_button, all.GetWidth()).clicked)
        chat::ask_leave(app, app.view.room);
    kit::end_region();
}

}  // namespace

bool details_wanted(const app::App& app) {
    // Outside a room the answer is no, whatever the flags say.
    return app.view.is_room() &&
           (app.details_open || app.show_pins || app.show_files || app.show_history || app.tasks_open);
}

float details_width(const app::App& app) { return app.tasks_open ? 420.f : 340.f; }

void side_details(app::App& app, float width) {
    if (!details_wanted(app)) return;
    const theme::Palette& p = theme::active();
    kit::Frame frame;
    frame.fill = p.surface;
    frame.stroke = p.border;
    frame.stroke_width = 1;
    frame.margin = kit::Margin::all(16);
    kit::begin_panel(kit::id_of("details"), kit::Side::Right, frame, width);
    details(app);
    kit::end_panel();
}

void details_page(app::App& app) {
    const theme::Palette& p = theme::active();
    kit::begin_panel(kit::id_of("details-header"), kit::Side::Top, kit::page_bar());
    kit::begin_row(kit::id_of("details-header-row"), kit::RowLayout::LeftToRight, {-1, 56});
    // The click is kept until the page is drawn. Closing at once would clear the flags that the
    // title and the sections still read in this frame.
    const bool back = kit::tool_ink(icons::Icon::Back, false, std::nullopt, 36).clicked;
    kit::label(page_title(app), p.text, 16, 700);
    kit::end_row();
    kit::end_panel();
    kit::begin_central(kit::id_of("details-page"), kit::Frame{.margin = kit::Margin::all(14)});
    details(app);
    kit::end_central();
    if (back) close_all(app);
}

void details(app::App& app) {
    if (app.narrow && app.details_open && app.view.is_room()) with_leave_button(app);
    else details_body(app);
}

void details_body(app::App& app) {
    bool first = true;
    // Called before each section: the first call only clears the flag and later ones draw the
    // rule, so none stands above the top section or below the last one.
    auto separate = [&] {
        if (!first) {
            kit::space(k_gap);
            kit::rule();
            kit::space(k_gap);
        }
        first = false;
    };
    if (app.tasks_open) {
        separate();
        // Taken from the flags as they are now; a section closed further down changes the answer
        // in the next frame.
        task_panel(app, !(app.details_open || app.show_pins || app.show_files || app.show_history));
    }
    if (app.show_files) {
        separate();
        // The click is acted on here, after the panel has ended its scroll area.
        if (auto file = files_panel(app)) open_shared_file(app, *file);
    }
    if (app.details_open) {
        separate();
        members_panel(app, kept_member_rows(app, app.view.room));
    }
    if (app.show_pins) {
        separate();
        pins_panel(app);
    }
    if (app.show_history) {
        separate();
        search_panel(app);
    }
}

void task_panel(app::App& app, bool alone) { tasks::panel(app, alone); }

}  // namespace tarnwick::ui
