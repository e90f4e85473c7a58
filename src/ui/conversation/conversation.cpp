/*
 * Lays out one conversation per frame, with the side pane taken out of its width first. Inside the
 * area the order of calls is the layout: header, retry bar, composer or locked bar, and last the
 * list, which fills what is left. The quick reactions and the emoji picker come after the area is
 * closed. Clicks handled here change fields of the app state, such as `reconnects` or `confirm`,
 * for other code to act on.
 */
#include "ui/conversation/conversation.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "app/app.hpp"
#include "net/live.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/conversation/composer.hpp"
#include "ui/conversation/emoji_picker.hpp"
#include "ui/conversation/headers.hpp"
#include "ui/conversation/message_list.hpp"
#include "ui/conversation/quick_reactions.hpp"
#include "ui/details/details.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::chat {
namespace {

// The conversation keeps at least this much before the pane may take any,
// and a pane narrower than its least useful width is left out.
constexpr float k_conversation_min = 360;
constexpr float k_pane_min = 240;

bool retry_button() {
    const theme::Palette& p = theme::active();
    // The text is laid out first because the button's width comes from it: 14 points of room on
    // each side.
    auto g = theme::layout_cached(theme::job("Retry", p.danger, 12.5f, 400));
    const ImRect r = kit::row_item({g->width + 28, 26});
    const kit::Response resp = kit::interact(kit::id_of("ws-retry"), r, kit::Sense::Click, {kit::Role::Button, "Retry"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (resp.hovered) kit::fill_rect(dl, r, 8, kit::scaled(p.danger, 0.18f));
    kit::stroke_inside(dl, r, 8, 1, p.danger);
    theme::paint_galley(dl, *g, {r.GetCenter().x - g->width * 0.5f, r.GetCenter().y - g->height * 0.5f});
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

}  // namespace

// With 700 free and a pane wanting 320, the result is 320 and 380. With 640 free the pane shrinks
// to 280 so that the conversation keeps its 360. With 590 free it would get 230, under the least
// useful 240, so it is dropped and the conversation takes all 590.
Widths share_width(float free, float pane) {
    const float all = std::max(0.f, free);
    float side = pane > 0 ? std::min(pane, std::max(0.f, all - k_conversation_min)) : 0.f;
    // The smaller of the two limits counts, so a pane that asks for 200 is shown when it gets its
    // full 200 and dropped when it gets less.
    if (side < std::min(pane, k_pane_min)) side = 0;
    return {side, std::max(0.f, all - side)};
}

void conversation_screen(app::App& app, app::Context& ctx) {
    if (app.narrow && details_wanted(app)) {
        details_page(app);
        return;
    }
    const float pane = details_wanted(app) ? details_width(app) : 0.f;
    const Widths w = share_width(kit::free_rect().GetWidth(), pane);
    // Drawn before the conversation, which then fills the rest of the region; `w.conversation` is
    // not needed here.
    if (w.pane > 0) side_details(app, w.pane);
    conversation(app, ctx);
}

void conversation(app::App& app, app::Context& ctx) {
    kit::begin_central(kit::id_of("chat"));
    const ImRect area = kit::free_rect();
    app.drop_rect = app::Rect{area.Min.x, area.Min.y, area.Max.x, area.Max.y};
    // A copy, so the header, the composer and the list all work on the same conversation even if
    // one of them changes `app.view` during the frame.
    const app::View view = app.view;
    if (view.is_room()) {
        room_header(app, view.room);
        // Comes before the composer because the bottom panel placed first takes the lowest strip
        // and the next one sits on top of it.
        retry_bar(app);
        composer(app, ctx);
    } else if (view.is_pm()) {
        pm_header(app, ctx, view.peer);
        retry_bar(app);
        if (app.no_dm.contains(view.peer)) locked_bar(app, view.peer);
        else composer(app, ctx);
    }
    if (!view.is_home()) {
        kit::begin_central(kit::id_of("chat-list"));
        messages(app, view.is_room());
        kit::end_central();
    }
    kit::end_central();
    if (!view.is_home()) {
        quick_reactions(app);
        emoji_picker(app);
    }
}

void retry_bar(app::App& app) {
    const bool trying = app.conn == app::ConnState::Connecting || app.conn == app::ConnState::Disconnected;
    // Nine failed tries show nothing; the bar appears at the tenth, and goes as soon as the state
    // is neither connecting nor disconnected.
    if (!trying || app.reconnects < 10) return;
    const theme::Palette& p = theme::active();
    kit::Frame frame;
    frame.fill = p.danger_soft;
    frame.stroke = kit::scaled(p.danger, 0.35f);
    frame.stroke_width = 1;
    frame.margin = kit::Margin::xy(16, 10);
    kit::begin_panel(kit::id_of("ws-retry-bar"), kit::Side::Bottom, frame);
    kit::begin_row(kit::id_of("ws-retry-row"), kit::RowLayout::LeftToRight, {12, 26});
    kit::label("Connection lost", p.danger, 12.8f);
    const bool retry = retry_button();
    kit::end_row();
    kit::end_panel();
    // Handled after the row and panel are closed, so the begin and end calls stay paired. Zeroing
    // the count hides the bar from the next frame until it reaches ten again.
    if (retry) {
        app.reconnects = 0;
        net::RETRY.fire();
    }
}

void ask_leave(app::App& app, std::int32_t room_id) {
    // Stands in when the id is not in the list: room 7 is then asked about as "Room 7", and not as
    // a leave for good.
    std::string name = fmt::format("Room {}", room_id);
    bool for_good = false;
    for (const auto& r : app.rooms)
        if (r.id == room_id) {
            name = r.name;
            for_good = r.is_private;
            break;
        }
    app.confirm = app::confirm::Leave{name, room_id, for_good};
}

}  // namespace tarnwick::ui::chat
