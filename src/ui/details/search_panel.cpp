/*
 * Draws the history search: a text field and, below it, a hint, the matching messages or nothing
 * while an answer is awaited. Each frame the current text is compared with the last query sent and
 * the last one answered, which decides both whether to send a request and what to show. That
 * decision is a function of its arguments alone, while the panel holds the side effects: it
 * records the query, sends it and jumps to a clicked hit.
 */
#include <algorithm>

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "base/utf8.hpp"
#include "rich/layout.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/conversation/pictures.hpp"
#include "ui/details/details.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/paint_slot.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui {
namespace {

bool hit_row(app::App& app, const app::Msg& msg) {
    const theme::Palette& p = theme::active();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The slot is filled only while the row is hovered; otherwise it stays empty and the text has
    // no background.
    const kit::PaintSlot slot = kit::reserve_paint(dl);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    kit::begin_column(top.x, width);
    kit::label(fmt::format("{} \xC2\xB7 {}", msg.sender_name, msg.time), p.text_faint, 11.5f);
    rich::line(chat::emoji_pictures(app), kit::id_of(kit::id_of("hit-text"), msg.id), one_line(msg.text), p.text,
               13.5f, width);
    const ImRect block = kit::end_column();
    const kit::Response resp =
        kit::interact(kit::id_of(kit::id_of("hit"), msg.id), block, kit::Sense::Click, {kit::Role::Button, msg.id});
    if (resp.hovered) {
        ImRect back = block;
        // The hover background reaches 4 points past the text, which fits in the gap of 8 the
        // panel leaves after each row.
        back.Expand(4);
        kit::fill_paint(slot, [&](ImDrawList* list) { kit::fill_rect(list, back, 8, p.control_bg); });
    }
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

void message(std::string_view text) {
    kit::space(6);
    kit::wrapped_label(text, theme::active().text_faint, 13, kit::available().x, 400, true);
}

}  // namespace

// Hits win over the waiting state, so earlier results stay visible while a longer query is on its
// way. With " cat " typed, "ca" sent and answered and no hits, "cat" is sent and Waiting shown;
// once `done` is "cat" and there are still no hits, it becomes NoMatch. Under 2 characters after
// trimming, nothing is sent and existing hits are hidden. Outside a room nothing is sent either.
SearchStep search_step(std::string_view query, std::string_view sent, std::string_view done, bool has_hits,
                       bool in_room) {
    const std::string q = app::trimmed(query);
    SearchStep step;
    const bool long_enough = utf8::count(q) >= 2;
    if (long_enough && q != sent && in_room) step.send = q;
    if (!long_enough) step.shown = SearchStep::Shown::TypeMore;
    else if (has_hits) step.shown = SearchStep::Shown::Hits;
    else if (done == q) step.shown = SearchStep::Shown::NoMatch;
    else step.shown = SearchStep::Shown::Waiting;
    return step;
}

void search_panel(app::App& app) {
    if (panel_heading_with(icons::Icon::Search, "Search history", false, 0)) app.show_history = false;
    const kit::Id field = kit::id_of("history-search");
    // Once, as the panel opens; later the composer or another field keeps it.
    kit::focus_when_shown(field);
    kit::field_with(field, app.history_query, "Search history\xE2\x80\xA6", 40, icons::Icon::Search, 255, false);
    const SearchStep step =
        search_step(app.history_query, app.history_sent, app.history_done, !app.history_hits.empty(), app.view.is_room());
    if (step.send) {
        // Recorded along with the request, so the next frame finds the query equal to `sent` and
        // does not send it again.
        app.history_sent = *step.send;
        app.net.rest(net::Rest{net::Rest::HistorySearch{app.view.room, *step.send}});
    }
    kit::space(8);
    switch (step.shown) {
        case SearchStep::Shown::TypeMore: message("Type at least 2 characters\xE2\x80\xA6"); return;
        case SearchStep::Shown::NoMatch: message("No matching messages."); return;
        case SearchStep::Shown::Waiting: return;
        case SearchStep::Shown::Hits: break;
    }
    std::optional<std::string> jump;
    kit::begin_scroll(kit::id_of("hits"));
    for (const auto& msg : app.history_hits) {
        if (hit_row(app, msg)) jump = msg.id;
        kit::space(8);
    }
    kit::end_scroll();
    if (jump) app.jump_to_message(*jump);
}

}  // namespace tarnwick::ui
