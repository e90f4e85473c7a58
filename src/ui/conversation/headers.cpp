/*
 * Draws the top panel of a room or a private conversation and works out the look of the connection
 * dot. Both headers open the panel through begin_header, fill one row, and close row and panel
 * themselves. Clicks are only noted while the row is drawn and acted on once the panel is closed.
 * dot_state and compact_header depend on nothing but their arguments, while connection_dot adds
 * the clock, the painting and the request for the next repaint.
 */
#include "ui/conversation/headers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/app.hpp"
#include "base/repaint.hpp"
#include "protocol/client_message.hpp"
#include "protocol/ids.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/conversation/pictures.hpp"
#include "ui/conversation/room_tools.hpp"
#include "kit/avatars.hpp"
#include "kit/cards.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "kit/tool_ink.hpp"

namespace tarnwick::ui::chat {
namespace {

constexpr float k_row_height = 56;

// Leaves the panel open: whoever calls this has to call kit::end_panel after its row.
void begin_header(const app::App& app) {
    const theme::Palette& p = theme::active();
    kit::Frame frame;
    frame.fill = p.bar_bg;
    frame.stroke = p.border;
    frame.stroke_width = 1;
    frame.margin = {app.narrow ? 8.f : 16.f, app.narrow ? 8.f : 16.f, 0, 0};
    kit::begin_panel(kit::id_of("chat-header"), kit::Side::Top, frame);
}

theme::Rgba tint_of(Dot::Tint t) {
    const theme::Palette& p = theme::active();
    switch (t) {
        case Dot::Tint::Success: return p.success;
        case Dot::Tint::Warning: return p.warning;
        case Dot::Tint::Danger: return p.danger;
        case Dot::Tint::Faint: break;
    }
    return p.text_faint;
}

// Turns the time since connected_at into whole seconds, lets dot_state choose the look, then asks
// for a repaint at the moment that look would next change. Without that request the dot would stay
// as it is until something else caused a frame.
void connection_dot(const app::App& app) {
    std::optional<std::int64_t> elapsed;
    if (app.connected_at)
        elapsed = std::chrono::duration_cast<std::chrono::seconds>(app::Clock::now() - *app.connected_at).count();
    Dot dot = dot_state(app.conn, elapsed, app.reconnects, app.conn_error);
    theme::Rgba colour = tint_of(dot.tint);
    // The fraction of the current second drives the blinking: at 12.3 s the dot has its full
    // colour, at 12.7 s a quarter of it.
    if (dot.blinking && ImGui::GetTime() - std::floor(ImGui::GetTime()) >= 0.5) colour = kit::scaled(colour, 0.25f);
    const ImRect r = kit::row_item({9, 9});
    const kit::Response resp = kit::interact(kit::id_of("connection-dot"), r, kit::Sense::Hover,
                                             {kit::Role::Label, dot.hover.empty() ? "connection" : dot.hover});
    ImGui::GetWindowDrawList()->AddCircleFilled(r.GetCenter(), 4.5f, kit::to_draw(colour), 16);
    if (!dot.hover.empty()) kit::hover_text(resp, dot.hover);
    if (!dot.side.empty() && !app.narrow) kit::label(dot.side, theme::active().text_faint, 11.5f);
    // The hover text counts seconds, so while it shows a repaint is due each second instead of at
    // the next change of tint.
    if (resp.hovered && elapsed) dot.repaint_after = 1.0;
    if (!dot.repaint_after) return;
    // A set connected_at means elapsed is set too, so it can be dereferenced here. With 5 s
    // elapsed and a change due in 6 s, the repaint is set for 11 s after the anchor.
    if (app.connected_at && app.conn == app::ConnState::Connected) {
        // The whole seconds counted from the last ping: the next one turns
        // at the start of a second after it, and a newer ping (which draws
        // nothing) puts the change off with it.
        repaint::after_anchor(repaint::Anchor::SignOfLife, *app.connected_at,
                              std::chrono::seconds(*elapsed + static_cast<std::int64_t>(*dot.repaint_after)));
        return;
    }
    repaint::after(std::chrono::duration_cast<repaint::Clock::duration>(std::chrono::duration<double>(*dot.repaint_after)));
}

// Only reports the click; pm_header starts the call after it has closed the panel.
bool call_button() {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::row_item({38, 38});
    const kit::Response resp = kit::interact(kit::id_of("voice-call"), r, kit::Sense::Click, {kit::Role::Button, "Voice call"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddCircleFilled(r.GetCenter(), 19, kit::to_draw(resp.hovered ? kit::scaled(p.success_soft, 1.6f) : p.success_soft), 32);
    kit::paint_icon(dl, kit::square_at(r.GetCenter(), 18), icons::Icon::Phone, p.success);
    kit::hover_text(resp, "Voice call");
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

}  // namespace

Dot dot_state(app::ConnState conn, std::optional<std::int64_t> elapsed, std::uint32_t reconnects,
              const std::optional<std::string>& conn_error) {
    Dot d;
    switch (conn) {
        case app::ConnState::Offline:
            d.hover = "Offline";
            return d;
        case app::ConnState::Connected: {
            const std::int64_t e = elapsed.value_or(0);
            // Up to 10 s is Success, 11 to 20 s Warning, from 21 s Danger. A missing elapsed
            // counts as 0 and so gives Success.
            d.tint = e <= 10 ? Dot::Tint::Success : e <= 20 ? Dot::Tint::Warning : Dot::Tint::Danger;
            d.hover = elapsed ? fmt::format("Last ping received: {}s ago", e) : std::string("Connected");
            if (e >= 13) d.side = "Connection is slow\xE2\x80\xA6";
            // The dot's look changes only where the tint or the side text
            // does; the seconds of the hover text while it shows.
            for (std::int64_t change : {11, 13, 21})
                if (e < change) {
                    // The first threshold still ahead sets the wait: at 5 s it is 11 - 5 = 6 s, at
                    // 12 s it is 1 s. From 21 s on nothing changes any more and no repaint is
                    // asked for.
                    d.repaint_after = static_cast<double>(change - e);
                    break;
                }
            return d;
        }
        case app::ConnState::Connecting:
        case app::ConnState::Disconnected:
            d.hover = conn_error.value_or("");
            // Counts 0 and 1 both read "(1/10)" and 9 reads "(9/10)"; from 10 on the dot is steady
            // and needs no repaint. The 0.25 s wait is shorter than the half second of each blink
            // phase, so no phase is skipped.
            if (reconnects <= 9) {
                d.tint = Dot::Tint::Warning;
                d.blinking = true;
                d.side = fmt::format("Reconnecting... ({}/10)", std::max<std::uint32_t>(reconnects, 1));
                d.repaint_after = 0.25;
            } else {
                d.tint = Dot::Tint::Danger;
                d.side = "Connection lost";
            }
            return d;
    }
    return d;
}

// At most 200 points of the title count: a title 300 wide needs 200 + 508 = 708 points for the
// full header. Titles of 52 or less fall under the 560 minimum.
bool compact_header(bool narrow, float available, float title_width) {
    return narrow || available < std::max(560.f, std::min(title_width, 200.f) + 508.f);
}

bool back() {
    const kit::Response r = kit::tool_ink(icons::Icon::Back, false, std::nullopt, 34);
    kit::hover_text(r, "Back");
    return r.clicked;
}

void room_header(app::App& app, std::int32_t room_id) {
    const theme::Palette& p = theme::active();
    // Stands as the title when the room is not in app.rooms.
    std::string title = fmt::format("Room {}", room_id);
    for (const auto& r : app.rooms)
        if (r.id == room_id) {
            title = r.name;
            break;
        }
    begin_header(app);
    const float avail = kit::available().x;
    const float size = app.narrow ? 15.5f : 16.f;
    // Measured at size 16 even when the title is drawn at 15.5; that happens only on a narrow
    // window, where compact_header ignores the width.
    const float title_w = theme::layout_cached(theme::job(title, p.text, 16, 700))->width;
    const bool compact = compact_header(app.narrow, avail, title_w);
    kit::begin_row(kit::id_of("chat-header-row"), kit::RowLayout::LeftToRight, {7, k_row_height});
    const bool clicked = back();
    kit::space(app.narrow ? -3.f : 3.f);
    // Space kept for the tools, which take less when compact. With 800 points left and the full
    // tools, the title gets 800 - 414 - 30 = 356, and it is never given less than 60.
    const float reserve = compact ? 162.f : 414.f;
    kit::text_line(title, p.text, size, 700, std::max(60.f, kit::available().x - reserve - 30));
    connection_dot(app);
    room_tools(app, room_id, compact);
    kit::end_row();
    kit::end_panel();
    // Drawn after the panel has ended, with the same compact value as room_tools so that buttons
    // and menus agree.
    room_menus(app, room_id, title, compact);
    // Leaving waits until everything is drawn. joined_room is cleared along with the message, so
    // LeaveRoom is sent once and only for a joined room.
    if (clicked) {
        app.view = app::View::home();
        if (app.joined_room) {
            app.joined_room.reset();
            app.net.ws(protocol::ClientMessage{protocol::ClientMessage::LeaveRoom{}});
        }
    }
}

void pm_header(app::App& app, app::Context& ctx, const std::string& partner) {
    const theme::Palette& p = theme::active();
    const std::string name = app.contact_name(partner);
    const auto photo = app.photo_for(partner);
    const std::string handle = app.handle_for(partner).value_or("");
    begin_header(app);
    kit::begin_row(kit::id_of("chat-header-row"), kit::RowLayout::LeftToRight, {10, k_row_height});
    const bool clicked = back();
    const ImRect a = kit::row_item({32, 32});
    std::optional<std::string_view> path;
    if (photo) path = *photo;
    kit::paint_avatar(avatar_pictures(app), ImGui::GetWindowDrawList(), a, partner, name, path);
    // The name column takes 60 to 360 points and holds back 60 for the call button at the right:
    // 300 available give 240.
    const float col = std::min(360.f, std::max(60.f, kit::available().x - 60));
    const ImRect area = kit::row_item({col, 40});
    const std::string shown = kit::fit(name, 15.5f, 700, col);
    auto name_g = theme::layout_cached(theme::job(shown, p.text, 15.5f, 700));
    auto handle_g = theme::layout_cached(theme::job(handle, p.text_faint, 12, 400));
    // Only the wider of name and handle is clickable, so the empty rest of the column does not
    // open the profile card.
    const float click_w = std::min(col, std::max(name_g->width, handle.empty() ? 0.f : handle_g->width));
    const ImRect hit(area.Min, {area.Min.x + click_w, area.Max.y});
    const kit::Response r = kit::interact(kit::id_of("pm-peer"), hit, kit::Sense::Click, {kit::Role::Button, shown});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float cy = area.GetCenter().y;
    if (handle.empty()) {
        theme::paint_galley(dl, *name_g, {area.Min.x, cy - name_g->height * 0.5f});
    } else {
        theme::paint_galley(dl, *name_g, {area.Min.x, cy - 8 - name_g->height * 0.5f});
        theme::paint_galley(dl, *handle_g, {area.Min.x, cy + 10 - handle_g->height * 0.5f});
    }
    kit::hand_cursor_if_hovered(r);
    const auto account = protocol::numeric_id(partner);
    bool call = false;
    // No call button for a partner without a numeric id or one listed in no_dm.
    if (account && !app.no_dm.contains(partner)) {
        kit::begin_row(kit::id_of("chat-header-tools"), kit::RowLayout::RightToLeft, {10, k_row_height});
        call = call_button();
        kit::end_row();
    }
    kit::end_row();
    kit::end_panel();
    if (call) app.start_call(partner, ctx);
    if (r.clicked) app.open_profile_card(partner, {hit.Min.x, hit.Min.y, hit.Max.x, hit.Max.y}, name, photo, "");
    if (clicked) app.view = app::View::home();
}

}  // namespace tarnwick::ui::chat
