// The dialog layer's frame: one step per dialog, in a fixed order, each
// run only while its trigger is set. A step opens the modal, lets the body
// report, then sends what the result asks for and clears the trigger.
#include <algorithm>
#include <fmt/format.h>
#include <utility>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "base/overload.hpp"
#include "ui/card/card.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/dialogs/media_viewer.hpp"
#include "ui/dialogs/modal.hpp"
#include "ui/dialogs/requests_body.hpp"
#include "kit/memory.hpp"

namespace tarnwick::ui::dialogs {
namespace {

// Each step passes the result both to `modal` and to its body, so frame and content agree on the
// width.
float width_for(const app::App& app, float wanted) {
    return content_width(wanted, app.narrow, ImGui::GetMainViewport()->Size.x);
}

// The contact requests and the invite open only with something to show:
// an incoming request, an open room. Their bodies draw elsewhere; here a
// trigger with nothing to show is cleared in the frame it is set.
void drop_empty_triggers(app::App& app) {
    // Since this runs every frame, an open dialog also goes away once its last pending incoming
    // request is gone, or once the view stops being a room. Outgoing or already answered rows do
    // not keep it open.
    if (app.requests_open &&
        std::none_of(app.contact_rows.begin(), app.contact_rows.end(), [](const protocol::ContactRow& r) {
            return r.status == "pending" && r.direction == "incoming";
        }))
        app.requests_open = false;
    if (app.invite_open && !app.view.is_room()) app.invite_open = false;
}

void attach(app::App& app, app::Context& ctx) {
    if (!app.attach_open) return;
    const float w = width_for(app, 340);
    if (modal(kit::id_of("attach"), w, [&] { attach_menu::body(w, app, ctx); })) app.attach_open = false;
}

void contact_requests(app::App& app) {
    if (!app.requests_open) return;
    const std::vector<protocol::ContactRow> pending = pending_requests(app);
    std::optional<RequestAnswer> answer;
    const float w = width_for(app, 380);
    const bool close = modal(kit::id_of("contact-requests"), w, [&] { answer = requests_body(w, pending, app); });
    // The answer is applied after the body has drawn from its own list of pending rows. It does
    // not close the dialog by itself; the trigger goes when `modal` reports a close or no pending
    // request is left.
    if (answer) answer_request(app, *answer);
    if (close) app.requests_open = false;
}

void room_password(app::App& app) {
    if (!app.password_room) {
        // Closed (here, by the join's success or by Back): the next opening starts afresh.
        kit::forget(kit::id_of("room-password-opened"));
        app.room_password_busy = false;
        app.room_password_error.reset();
        return;
    }
    const std::int32_t room = *app.password_room;
    bool join = false;
    const float w = width_for(app, 380);
    const bool close = modal(kit::id_of("room-password"), w, [&] { password_body(w, room, app, join); });
    // While a join is under way, further presses are ignored, so one attempt sends one request.
    if (join && !app.room_password_busy) {
        // The prompt stays open, the password in it, until the service answers.
        app.room_password_busy = true;
        app.room_password_error.reset();
        app.join_room(room, app.room_password);
    } else if (close) {
        // Closing clears only the trigger; the branch at the top resets the busy flag and the
        // error on the next frame.
        app.password_room.reset();
    }
}

void new_room(app::App& app) {
    // The closed state resets the flags, so whatever clears `new_room_open` also leaves the next
    // opening without an old error or a stuck busy flag.
    if (!app.new_room_open) {
        app.new_room_busy = false;
        app.new_room_error.reset();
        return;
    }
    bool create = false;
    const float w = width_for(app, 400);
    const bool close = modal(kit::id_of("new-room"), w, [&] {
        new_room_body(w, app.new_room_name, app.new_room_password, app.new_room_busy, app.new_room_error, create);
    });
    if (create && !app.new_room_busy) {
        // The dialog stays open with the form until the service answers.
        net::Rest::CreateRoom op;
        // The name is trimmed, the password is sent exactly as typed, and an empty password leaves
        // the field unset. Rooms made here are always private with a capacity of 50.
        op.name = app::trimmed(app.new_room_name);
        op.is_private = true;
        if (!app.new_room_password.empty()) op.password = app.new_room_password;
        op.max_capacity = 50;
        app.net.rest(net::Rest{std::move(op)});
        app.new_room_busy = true;
        app.new_room_error.reset();
    } else if (close) {
        app.new_room_open = false;
    }
}

void rename_room(app::App& app) {
    if (!app.rename_room) return;
    const std::int32_t room = app.rename_room->first;
    // The trigger holds the room id together with the name being edited. The body works on a copy,
    // so the trigger can be reset on save without losing the text; if the dialog stays open, the
    // copy is written back for the next frame.
    std::string name = app.rename_room->second;
    bool save = false;
    const float w = width_for(app, 400);
    const bool close = modal(kit::id_of("rename-room"), w, [&] { rename_body(w, name, save); });
    if (save) {
        app.rename_room.reset();
        std::string wanted = app::trimmed(name);
        // An unchanged name sends nothing: for a room listed as "Den", typing " Den " only closes
        // the dialog.
        if (wanted != room_display_name(app, room))
            app.net.rest(net::Rest{net::Rest::RenameRoom{room, std::move(wanted)}});
    } else if (close) {
        app.rename_room.reset();
    } else {
        app.rename_room->second = std::move(name);
    }
}

void clear_history(app::App& app) {
    if (!app.clear_room) return;
    const std::int32_t room = *app.clear_room;
    const std::string name = room_display_name(app, room);
    bool confirmed = false;
    const float w = width_for(app, 420);
    const bool close = modal(kit::id_of("clear-room"), w, [&] { clear_body(w, name, confirmed); });
    if (confirmed) {
        app.clear_room.reset();
        // The trigger is gone by now, so this keeps the id of the room whose clearing was
        // requested.
        app.clearing_room = room;
        app.net.rest(net::Rest{net::Rest::ClearHistory{room}});
    } else if (close) {
        app.clear_room.reset();
    }
}

void invite(app::App& app) {
    if (!app.invite_open) return;
    std::optional<std::string> target;
    const float w = width_for(app, 440);
    const bool close = modal(kit::id_of("invite"), w, [&] { invite_dialog::body(w, app, target); });
    if (target) {
        const InviteTarget t = invite_target(*target);
        const std::int32_t room = app.view.room;
        if (t.kind == InviteTarget::Kind::Invalid) {
            // Returning before the cleanup keeps the dialog open with the typed text, so it can be
            // corrected.
            app.pending_notice = app::PendingNotice{"Enter an email address or a @username.", true};
            return;
        }
        if (t.kind == InviteTarget::Kind::Email)
            app.net.rest(net::Rest{net::Rest::InviteByEmail{room, t.value}});
        else
            app.net.rest(net::Rest{net::Rest::InviteByUsername{room, t.value}});
        app.invite_query.clear();
        app.invite_hits.clear();
        app.invite_sent.clear();
        app.invite_open = false;
    } else if (close) {
        // A dismissed invite starts empty next time.
        app.invite_query.clear();
        app.invite_hits.clear();
        app.invite_sent.clear();
        app.invite_open = false;
    }
}

// The visitor needs a handler for each alternative of `app::Confirm`: a new one does not compile
// until it is added both here and in `confirm_texts`.
void act_on(app::App& app, const app::Confirm& confirmed) {
    std::visit(Overload{
                   [&](const app::confirm::DeleteMessage& c) {
                       // A set `peer` marks a private conversation, whose messages are deleted
                       // with a different request that also names the peer.
                       if (c.peer)
                           app.net.ws(protocol::ClientMessage{
                               protocol::ClientMessage::DeletePrivateMessage{*c.peer, c.message_id}});
                       else
                           app.net.ws(protocol::ClientMessage{protocol::ClientMessage::DeleteMessage{c.message_id}});
                   },
                   [&](const app::confirm::Leave& c) {
                       // Leaving goes out on both channels, and the local state returns to the
                       // home view at once, without waiting for an answer. The other actions only
                       // send their request.
                       app.net.rest(net::Rest{net::Rest::LeaveRoom{c.room_id}});
                       app.net.ws(protocol::ClientMessage{protocol::ClientMessage::LeaveRoom{}});
                       app.view = app::View::home();
                       app.joined_room.reset();
                       app.details_open = false;
                   },
                   [&](const app::confirm::DeleteRoom& c) {
                       app.net.rest(net::Rest{net::Rest::AdminDeleteRoom{c.room_id}});
                   },
                   [&](const app::confirm::Kick& c) {
                       app.net.rest(net::Rest{net::Rest::AdminKick{c.room_id, c.user_id}});
                   },
               },
               confirmed);
}

void confirmation(app::App& app) {
    if (!app.confirm) return;
    const ConfirmTexts texts = confirm_texts(*app.confirm);
    bool confirmed = false;
    const float w = width_for(app, 420);
    const bool close = modal(kit::id_of("confirm"), w, [&] { confirm_body(w, texts, confirmed); });
    if (confirmed) {
        // The confirmation is moved out and the trigger reset before acting, so `act_on` can
        // change `app` freely without its argument disappearing, and the question cannot be
        // confirmed twice.
        const app::Confirm taken = std::move(*app.confirm);
        app.confirm.reset();
        act_on(app, taken);
    } else if (close) {
        app.confirm.reset();
    }
}

}  // namespace

// Only the narrow layout shrinks a dialog. With 340 wanted, a window of 390 gives 306, and one of
// 300 gives the floor of 220 instead of 216. A wanted width that is smaller still is kept as it
// is.
float content_width(float wanted, bool narrow, float window_width) {
    if (!narrow) return wanted;
    return std::min(wanted, std::max(220.f, window_width - 84));
}

// A room absent from the list, say id 7, shows as "Room 7", so callers always have a name to
// display.
std::string room_display_name(const app::App& app, std::int32_t room_id) {
    auto it = std::find_if(app.rooms.begin(), app.rooms.end(), [&](const auto& r) { return r.id == room_id; });
    return it != app.rooms.end() ? it->name : fmt::format("Room {}", room_id);
}

ConfirmTexts confirm_texts(const app::Confirm& confirm) {
    return std::visit(
        Overload{
            [](const app::confirm::DeleteMessage&) {
                return ConfirmTexts{"Delete message", "Delete this message?", "Delete"};
            },
            [](const app::confirm::Leave& c) {
                if (c.for_good)
                    return ConfirmTexts{"Leave room",
                                        fmt::format("Leave “{}” for good? You will need the password or a new "
                                                    "invite to come back.",
                                                    c.room_name),
                                        "Leave permanently"};
                return ConfirmTexts{"Leave room", fmt::format("Leave “{}”?", c.room_name), "Leave"};
            },
            [](const app::confirm::DeleteRoom& c) {
                return ConfirmTexts{
                    "Delete room",
                    fmt::format("Delete “{}” for everyone? Its messages and files will be gone for good.", c.room_name),
                    "Delete for everyone"};
            },
            [](const app::confirm::Kick& c) {
                return ConfirmTexts{"Kick", fmt::format("Kick {} from the room for 1 day?", c.user_name), "Kick"};
            },
        },
        confirm);
}

// Empty triggers are dropped first, so a dialog with nothing to show does not appear even for one
// frame. The order matters beyond stacking: a trigger set by one step is seen by the later steps
// in the same frame, but by the earlier ones only in the next. The confirmation comes last and so
// lies over the dialogs drawn before it.
void show(app::App& app, app::Context& ctx) {
    drop_empty_triggers(app);
    media_viewer(app);
    attach(app, ctx);
    card::profile_card(app, ctx);
    contact_requests(app);
    room_password(app);
    new_room(app);
    invite(app);
    rename_room(app);
    clear_history(app);
    confirmation(app);
}

}  // namespace tarnwick::ui::dialogs
