// The frame step: what every frame takes from the background threads and the
// window, in a fixed order, before the screens draw; and the back key, the
// title and the window tests it uses.
#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "app/app.hpp"
#include "base/log.hpp"
#include "theme/palette.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;

constexpr auto k_hidden_repaint = 250ms;
constexpr auto k_call_timer_repaint = 500ms;

void resume(App& app, std::string token) {
    app.net.send(net::NetCommand{net::NetCommand::Resume{app.config.base_url, std::move(token)}});
}

// One answer of the stored-token loader, then its receiver is dropped.
void take_stored_token(App& app) {
    if (!app.token_rx) return;
    // Read "gone" first: a loader that sent and ended in between still
    // leaves its answer queued for try_recv.
    bool gone = app.token_rx->senders_gone();
    // Two layers: an empty outer value means no answer yet, an empty inner one means the loader
    // answered without a token.
    auto answer = app.token_rx->try_recv();
    if (!answer && !gone) return;
    app.token_rx.reset();
    if (answer && *answer) {
        // auth_busy and restoring stay until the network client answers.
        resume(app, std::move(**answer));
        return;
    }
    // Reached with an empty answer, or when the loader ended without one; either way nothing more
    // will come, so the waiting ends.
    app.auth_busy = false;
    app.restoring = false;
}

// Runs each frame but changes the palette only when the system mode maps to another index than the
// active one. With a fixed theme it leaves before the mode is read.
void follow_system_theme(App& app, Context& ctx) {
    if (app.theme != "system") return;
    auto mode = ctx.system_mode();
    theme::set_system_mode(mode);
    auto wanted = theme::choice_index("system", mode);
    if (wanted == theme::ACTIVE) return;
    theme::ACTIVE = wanted;
    theme::apply_visuals();
    ctx.request_repaint();
}

// Acts on the change from unfocused to focused, not on every focused frame; was_focused carries
// the answer over from the last one.
void focus_gained(App& app, Context& ctx) {
    bool focused = ctx.focused();
    if (focused && !app.was_focused) {
        if (app.token) app.ask_unread();
        app.reconcile_open_pm();
    }
    app.was_focused = focused;
}

void take_browser_token(App& app, const Context& ctx) {
    if (!app.oauth_wait) return;
    auto token = app.oauth_wait->tokens.try_recv();
    if (!token) {
        // The sign-in page never showed, or no answer came in time: the card
        // says so and offers the button again.
        if (auto why = app.oauth_open_failed.try_recv()) {
            app.cancel_browser_sign_in();
            app.notice(ctx, fmt::format("Could not open a browser for the sign-in: {}", *why), true);
        } else if (app.oauth_wait->tokens.senders_gone()) {
            app.cancel_browser_sign_in();
            app.notice(ctx, "The browser sign-in timed out. Please try again.", true);
        }
        return;
    }
    app.cancel_browser_sign_in();
    app.auth_busy = true;
    resume(app, std::move(*token));
}

// The engine's events of this frame. A connected call with nothing new still
// repaints twice a second so its timer moves.
void take_call_events(App& app, Context& ctx) {
    if (!app.call || !app.call->handle) return;
    auto events = app.call->handle->poll();
    if (events.empty()) {
        if (app.call->phase == 3) ctx.repaint_after(k_call_timer_repaint);
        return;
    }
    // Events are applied in order and the end is handled after the loop, so Connected followed by
    // Ended in one batch sets phase 3 first and counts as a dropped call.
    std::optional<std::string> ended;
    for (auto& event : events) {
        if (std::holds_alternative<call::CallEvent::Connected>(event.kind)) {
            app.call->phase = 3;
            // Set once: a call that goes from phase 4 back to 3 keeps its first start time.
            if (!app.call->started) app.call->started = ctx.now();
        } else if (std::holds_alternative<call::CallEvent::Unstable>(event.kind)) {
            if (app.call->phase == 3) app.call->phase = 4;
        } else {
            ended = std::move(std::get<call::CallEvent::Ended>(event.kind).reason);
        }
    }
    if (!ended) return;
    log::get("app")->warn("call: engine failed: {}", *ended);
    // A call that had connected was lost, not failed to connect.
    const bool had_connected = app.call && (app.call->phase == 3 || app.call->phase == 4);
    if (app.call) {
        std::string id = app.call->call_id;
        if (app.call->ringing_here()) app.net.ws(protocol::ClientMessage::CallReject{id});
        else app.net.ws(protocol::ClientMessage::CallHangup{id});
        app.call.reset();  // releases the engine handle
    }
    // An "audio:" reason is tested before had_connected, so such a failure in a connected call
    // still names the microphone.
    if (ended->starts_with("audio:"))
        app.notice(ctx, "The call could not use the microphone (" + *ended + ").", true);
    else if (had_connected)
        app.notice(ctx, "The call dropped.", true);
    else
        app.notice(ctx, "The call could not connect.", true);
}

void ask_permission_once(App& app) {
    if (app.permission_asked || !app.token) return;
    app.permission_asked = true;
    notify::request_permission();
}

// Sends changes only. While disconnected, active_sent stays as it was, so a change made meanwhile
// goes out on the first connected frame.
void report_activity(App& app, const Context& ctx) {
    if (app.conn != ConnState::Connected) return;
    bool active = !app.hidden && app.looking(ctx);
    if (app.active_sent == active) return;
    app.active_sent = active;
    protocol::ClientMessage::Presence presence;
    presence.active = active;
    app.net.ws(presence);
}

// False when Quit was chosen: the rest of the frame step is skipped.
bool take_show_requests(App& app, Context& ctx) {
    app.take_tray();
    bool show = false;
    if (app.tray) {
        // The queue is emptied in one frame, so several show requests raise the window once. Quit
        // returns at once, even when a show request came before it.
        while (auto request = app.tray->requests.try_recv()) {
            if (*request == tray::TrayRequest::Quit) {
                app.quitting = true;
                ctx.close();
                return false;
            }
            show = true;
        }
    }
    if (app.instance_rx.try_recv()) show = true;
    if (app.activate_rx.try_recv()) show = true;
    if (show) {
        app.hidden = false;
        ctx.set_visible(true);
        ctx.restore();
        ctx.focus();
    }
    return true;
}

// Hides instead of closing, but only with a tray, whose requests can bring the window back. The
// quitting test lets a close that follows Quit go through in a later frame.
void close_to_tray(App& app, Context& ctx) {
    if (!app.config.close_to_tray || !app.tray) return;
    if (!app.handle_window(ctx) || app.quitting) return;
    ctx.cancel_close();
    ctx.set_visible(false);
    app.hidden = true;
}

std::size_t typer_count(const App& app) { return app.room_typers.size() + app.pm_typers.size(); }

}  // namespace

// The order matters. The title is updated after handle_net, so it counts what that brought in;
// expire_ring comes after take_call_events, so it judges the call by the state this frame's events
// left; and the tray is read before close_to_tray, so Quit skips the hiding.
void App::logic(Context& ctx) {
    handle_back(ctx);
    take_stored_token(*this);
    follow_system_theme(*this, ctx);
    // Expiry only removes entries, so an unchanged count means no typer went away and no repaint
    // is needed.
    auto typers = typer_count(*this);
    expire_typers(ctx.now());
    if (typer_count(*this) != typers) ctx.request_repaint();
    focus_gained(*this, ctx);
    collect_picked(ctx);
    if (pending_notice) {
        auto queued = std::move(*pending_notice);
        pending_notice.reset();
        notice(ctx, std::move(queued.text), queued.error);
    }
    take_browser_token(*this, ctx);
    handle_net(ctx);
    take_call_events(*this, ctx);
    expire_ring(ctx);
    ask_permission_once(*this);
    report_activity(*this, ctx);
    update_title(ctx);
    if (!take_show_requests(*this, ctx)) return;
    close_to_tray(*this, ctx);
    if (hidden) ctx.repaint_after(k_hidden_repaint);
}

void App::expire_typers(TimePoint now) {
    std::erase_if(room_typers, [&](const Typer& t) { return t.until <= now; });
    std::erase_if(pm_typers, [&](const auto& entry) { return entry.second.until <= now; });
}

// Counts conversations, not messages: one contact with 5 unread and two unread rooms give
// "Tarnwick (3)". The last title is kept so that the window is told only of a change.
void App::update_title(Context& ctx) {
    auto n = std::count_if(contacts.begin(), contacts.end(), [](const Contact& c) { return c.unread > 0; }) +
             std::count_if(rooms.begin(), rooms.end(), [](const protocol::RoomInfo& r) { return r.unread; });
    std::string title = n > 0 ? "Tarnwick (" + std::to_string(n) + ")" : "Tarnwick";
    if (title == title_shown) return;
    title_shown = title;
    ctx.set_title(title);
}

bool App::looking(const Context& ctx) const { return ctx.focused() && !ctx.minimized(); }

bool App::handle_window(const Context& ctx) const { return ctx.close_requested(); }

// The receiver is dropped after its one answer. An empty answer leaves tray as it was, and without
// a tray close_to_tray does nothing.
void App::take_tray() {
    if (!tray_coming) return;
    auto answer = tray_coming->try_recv();
    if (!answer) return;
    tray_coming.reset();
    if (*answer) tray = std::move(*answer);
}

// There is one toast, so a second notice in the same frame replaces the first. One made at time
// 10.0 is set to end at 14.0 on the toolkit's clock.
void App::notice(const Context& ctx, std::string text, bool error) {
    toast = Toast{std::move(text), ctx.time() + 4.0, error};
}

// One press closes one layer, in the fixed order below, and returns; the room or conversation
// itself is left only when none of them took the press. A new overlay needs its place in this
// order, or the press acts on what lies behind it.
void App::handle_back(Context& ctx) {
    if (!ctx.back_pressed()) return;
    ctx.request_repaint();
    if (admin_confirm) return admin_confirm.reset();
    if (viewer) return viewer.reset();
    if (reaction_menu) return reaction_menu.reset();
    if (actions_for) return actions_for.reset();
    if (card) return card.reset();
    if (emoji_open || attach_open) {
        emoji_open = attach_open = false;
        return;
    }
    if (invite_open) {
        invite_open = false;
        invite_query.clear();
        invite_hits.clear();
        return;
    }
    // These share one step: a press clears them all, whichever of them is open.
    if (rename_room || new_room_open || clear_room || confirm || password_room || requests_open) {
        rename_room.reset();
        new_room_open = false;
        clear_room.reset();
        confirm.reset();
        password_room.reset();
        requests_open = false;
        return;
    }
    if (settings_open) {
        settings_open = false;
        profile_form.loaded = false;
        return;
    }
    if (admin_open) {
        admin_open = false;
        return;
    }
    // In a wide window these panels don't take the press, which goes on to leave the view.
    if (narrow && (details_open || tasks_open || show_pins || show_files || show_history)) {
        details_open = tasks_open = show_pins = show_files = show_history = false;
        return;
    }
    if (view.is_room()) {
        view = View::home();
        if (joined_room) {
            joined_room.reset();
            net.ws(protocol::ClientMessage::LeaveRoom{});
        }
    } else if (view.is_pm()) {
        view = View::home();
    }
}

}  // namespace tarnwick::app
