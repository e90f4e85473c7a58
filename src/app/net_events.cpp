// App::handle_net: every event of the network client applied to the state,
// one fixed reaction per kind, in arrival order. Never blocks: further work
// is only queued on the command channel.
#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <type_traits>
#include <utility>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "base/log.hpp"
#include "protocol/ids.hpp"

namespace tarnwick::app {

namespace {

// Used when the service lists no ICE servers, so a call can still try.
constexpr const char* k_public_stun = "stun:stun.l.google.com:19302";

constexpr const char* k_session_expired = "Your session has expired. Please sign in again.";

// Builds the notice for InviteSent from its two flags. The combined case is tested first, so the
// single tests after it can assume the other flag is false.
std::string invite_text(const net::NetEvent::InviteSent& e, bool& error) {
    // Every outcome is a success: the person is in or can join; only how
    // they hear of it differs.
    error = false;
    if (e.joined && e.emailed) return fmt::format("{} is in this room, and has been emailed.", e.label);
    if (e.joined) return fmt::format("{} is in this room now. No email went out — tell them yourself.", e.label);
    if (e.emailed) return fmt::format("Invitation emailed to {}.", e.label);
    return fmt::format("{} can join now, but no email went out — send them the link yourself.", e.label);
}

bool is_admin_role(const std::string& role) { return role == "admin" || role == "superadmin"; }

// One overload for each kind of event, picked by std::visit in App::handle_event. Events arrive by
// mutable reference so that payloads can be moved into the state, which leaves an event used up
// after its handler. The struct holds only references and lives for one event.
struct Reactor {
    App& app;
    Context& ctx;
    using E = net::NetEvent;

    // A new object replaces the old one instead of changing it, so a holder of the earlier pointer
    // keeps a consistent table.
    void operator()(E::Emoji& e) { app.emoji = std::make_shared<const protocol::EmojiData>(std::move(e.data)); }

    void operator()(E::RoomCreated& e) {
        // Only an answer to a dialog still waiting closes it and empties its fields; the flag is
        // read and cleared in one step.
        if (std::exchange(app.new_room_busy, false)) {
            app.new_room_open = false;
            app.new_room_name.clear();
            app.new_room_password.clear();
            app.new_room_error.reset();
        }
        // The room is opened only if the room list already has it; otherwise the event ends here,
        // without the invite dialog.
        auto it = std::find_if(app.rooms.begin(), app.rooms.end(), [&](const auto& r) { return r.id == e.room_id; });
        if (it == app.rooms.end()) return;
        // A copy, because open_room takes a reference and join_room below it writes to the entries
        // of app.rooms.
        protocol::RoomInfo room = *it;
        app.open_room(room);
        app.invite_open = true;
    }

    void operator()(E::RoomCreateFailed& e) {
        // The dialog that asked stays open with the refusal; closed
        // meanwhile, the refusal is a notice.
        if (std::exchange(app.new_room_busy, false) && app.new_room_open) app.new_room_error = std::move(e.message);
        else app.notice(ctx, std::move(e.message), true);
    }

    void operator()(E::SignupFailed& e) {
        app.auth_busy = false;
        app.signup_error = std::move(e.message);
    }

    // Taken by App::signed_in before the visit.
    void operator()(E::LoggedIn&) {}

    void operator()(E::LoginFailed& e) {
        app.auth_busy = false;
        app.restoring = false;
        app.auth_error = std::move(e.message);
    }

    // The stored token is cleared in every case, but signing out and telling the user happen only
    // when a session was in use. The text is set after sign_out, so nothing reset there can take
    // it away.
    void operator()(E::SessionExpired&) {
        app.auth_busy = false;
        app.restoring = false;
        app.token_writer().clear();
        // The service forgot a session in use (restarted, token revoked or
        // expired): nothing works any more until the user signs in anew.
        if (app.token) {
            app.sign_out();
            app.auth_error = std::string(k_session_expired);
        }
    }

    void operator()(E::Connecting&) { app.conn = ConnState::Connecting; }

    void operator()(E::Connected&) {
        app.conn = ConnState::Connected;
        app.conn_error.reset();
        app.connected_at = ctx.now();
        ctx.sign_of_life(*app.connected_at);
        // Disconnected counts up and this handler resets, so the first connection of a run without
        // losses is silent. The count has to be read before it is cleared on the next line.
        if (app.reconnects != 0) app.notice(ctx, "Reconnected!");
        app.reconnects = 0;
        // A ringing call too: the service may have forgotten it meanwhile,
        // and then says so ("unavailable"), which ends it here.
        if (app.call) app.net.ws(protocol::ClientMessage{protocol::ClientMessage::CallResume{app.call->call_id}});
        app.ask_unread();
        app.active_sent.reset();
        // open_pm asks for a history only when it can newly insert the partner here, so emptying
        // the set makes each conversation load afresh on its next opening. It must happen before
        // reenter_conversation, which inserts the open partner again.
        app.pm_open.clear();
        reenter_conversation();
    }

    // The user keeps the composer and the messages on screen while the open
    // conversation is joined again.
    void reenter_conversation() {
        // join_room empties the composer, the tray, the reply, the edit and the lines, so all of
        // them are taken out first and put back after it.
        if (app.view.is_room()) {
            std::int32_t id = app.view.room;
            std::string composer = std::exchange(app.composer_text, {});
            auto attachments = std::exchange(app.attachments, {});
            auto reply = std::exchange(app.reply_to, std::nullopt);
            auto editing = std::exchange(app.editing, std::nullopt);
            auto msgs = std::exchange(app.room_msgs, {});
            // Saved because join_room sets room_more to false, while the lines put back below
            // still need the earlier answer.
            bool more = app.room_more;
            app.join_room(id, std::nullopt);
            // With lines on screen they return, the view is not pinned to the bottom, and
            // open_after_join marks the room. With none, the empty list and the bottom position
            // join_room has set up stay as they are.
            if (!msgs.empty()) {
                app.room_msgs = std::move(msgs);
                app.room_more = more;
                app.stick_bottom = false;
                app.open_after_join = View::room_of(id);
            }
            app.composer_text = std::move(composer);
            app.attachments = std::move(attachments);
            app.reply_to = std::move(reply);
            app.editing = std::move(editing);
        } else if (app.view.is_pm()) {
            // Nothing is cleared for a private conversation: its lines stay in pm_msgs, and only
            // the history is asked for again. Inserting the partner in pm_open keeps a later
            // open_pm from asking a second time.
            const std::string peer = app.view.peer;
            auto it = app.pm_msgs.find(peer);
            if (it != app.pm_msgs.end() && !it->second.empty()) app.open_after_join = View::pm_of(peer);
            app.pm_open.insert(peer);
            app.net.ws(protocol::ClientMessage{protocol::ClientMessage::GetPrivateHistory{peer}});
        }
    }

    void operator()(E::Disconnected& e) {
        app.give_back_unconfirmed(ctx);
        app.conn = ConnState::Disconnected;
        app.conn_error = std::move(e.reason);
        // Counts losses since the last connection, one for each failed attempt reported this way;
        // Connected reads it to decide on its notice.
        app.reconnects += 1;
    }

    void operator()(E::ServerPush& e) {
        // A push without a message is dropped.
        if (e.message) app.handle_server(ctx, *e.message);
    }

    void operator()(E::Rooms& e) {
        app.rooms = std::move(e.rooms);
        App::sort_rooms(app.rooms);
    }

    void operator()(E::RoomMembers& e) {
        // Takes the answer for the joined room or for the one on screen, which differ while a join
        // is pending or a private conversation is open. An answer for a room left meanwhile is
        // ignored.
        if (app.joined_room == e.room_id || app.view == View::room_of(e.room_id)) app.members = std::move(e.members);
    }

    void operator()(E::RoomFiles& e) {
        if (app.view == View::room_of(e.room_id)) app.room_files = std::move(e.files);
    }

    void operator()(E::InviteSent& e) {
        bool error = false;
        std::string text = invite_text(e, error);
        app.notice(ctx, std::move(text), error);
        // Only someone who is already in the room changes the member list, so a mere invitation
        // does not fetch it again.
        if (e.joined) app.net.rest(net::Rest{net::Rest::RoomMembers{e.room_id}});
    }

    void operator()(E::Contacts& e) {
        app.contact_rows = std::move(e.contacts);
        // Partners who refused messages may take them again once accepted.
        for (const auto& id : app.no_dm) {
            // Partner ids without a number cannot match a contact row, which carries a numeric
            // user_id, and are passed over.
            auto n = protocol::numeric_id(id);
            if (!n) continue;
            bool accepted = std::any_of(app.contact_rows.begin(), app.contact_rows.end(), [&](const auto& row) {
                return row.user_id == *n && row.status == "accepted";
            });
            if (!accepted) continue;
            // The history is asked for whether or not the insert was new, and the id stays in
            // no_dm here, so a further Contacts answer asks again for as long as it remains there.
            app.pm_open.insert(id);
            app.net.ws(protocol::ClientMessage{protocol::ClientMessage::GetPrivateHistory{id}});
        }
    }

    void operator()(E::UsernameChanged& e) {
        app.pick_busy = false;
        app.pick_status.reset();
        app.pick_name.clear();
        // The local profile takes the new name at once. The contacts are fetched again in any
        // case, the terms accepted only when pick_terms is set.
        if (app.me) app.me->username = e.username;
        if (app.pick_terms) app.net.rest(net::Rest{net::Rest::AcceptTerms{}});
        app.net.rest(net::Rest{net::Rest::Contacts{}});
    }

    void operator()(E::UsernameChangeFailed& e) {
        app.pick_busy = false;
        app.pick_status = std::pair{std::move(e.message), false};
    }

    // Kept only while the name is still in its field and is the one last
    // asked about: an answer to an earlier check must not overwrite a later one.
    void operator()(E::UsernameAvailability& e) {
        // The sign-up form and the name picker are checked separately and may both match one
        // answer, so the text is copied into each and not moved.
        std::string text = e.available ? std::string("Available") : e.reason.value_or("Already taken");
        if (app.signup_mode && e.username == normalised_username(app.signup.username) &&
            e.username == app.signup_checked)
            app.signup_status = std::pair{text, e.available};
        if (e.username == normalised_username(app.pick_name) && e.username == app.pick_checked)
            app.pick_status = std::pair{text, e.available};
    }

    void operator()(E::IceServers& e) {
        // The fallback goes into the list before it is cached, so this handler never caches an
        // empty list. The time stored beside it tells how old the list is.
        if (e.servers.empty()) e.servers.push_back(call::IceServer{{k_public_stun}, {}, {}});
        app.ice_cache = std::pair{std::move(e.servers), ctx.now()};
        app.maybe_start_engine(ctx);
    }

    void operator()(E::RoomPins& e) {
        // Pins of a room no longer on screen are dropped, since pinned and pinned_ids describe the
        // viewed room only.
        if (app.view != View::room_of(e.room_id)) return;
        app.pinned_ids.clear();
        app.pinned.clear();
        for (auto& pin : e.pins) {
            // The id has to be recorded before the pin is moved into its line below.
            app.pinned_ids.insert(pin.id);
            app.pinned.push_back(Msg::from_chat(std::move(pin), app.my_id));
        }
    }

    void operator()(E::HistorySearch& e) {
        // Both the room and the query must still be current: if "ab" was sent and then "abc", the
        // answer for "ab" is ignored.
        if (app.view != View::room_of(e.room_id) || e.q != app.history_sent) return;
        app.history_hits.clear();
        for (auto& hit : e.hits) app.history_hits.push_back(Msg::from_chat(std::move(hit), app.my_id));
        // Set even when there are no hits, so an empty result can be told from a search still on
        // its way. join_room clears both texts along with the hits.
        app.history_done = app.history_sent;
    }

    void operator()(E::ContactSearch& e) {
        // The answer must fit what the field holds now, trimmed and without its leading @, as well
        // as the query last sent. Editing the field is therefore enough to make an answer stale.
        if (e.q == without_leading_at(trimmed(app.find_query)) && e.q == app.find_sent) app.find_hits = std::move(e.hits);
    }

    void operator()(E::InviteSearch& e) {
        if (e.q == trimmed(app.invite_query) && e.q == app.invite_sent) app.invite_hits = std::move(e.hits);
    }

    void operator()(E::UserProfile& e) {
        const auto& m = e.profile;
        // Builds the same form of id that signed_in gives my_id, so user 7 is "db-7", and one key
        // serves the own profile, the card and the contact entry.
        const std::string key = fmt::format("db-{}", m.id);
        if (e.failed) {
            // The card stops waiting and offers what a non-contact gets.
            if (app.card && app.card->user_id == key && !app.card->can_message) app.card->can_message = false;
            return;
        }
        // A profile without a role leaves the known one alone. When the role read is no longer an
        // administrator's, the panel is left; AdminRefused asks for the profile to bring this
        // about.
        if (key == app.my_id && app.me && m.role) {
            app.me->role = m.role;
            if (!is_admin_role(*m.role)) app.leave_admin();
        }
        // Role, photo and username are replaced only when the profile has them, but a missing
        // can_message counts as no, so the card stops waiting either way.
        if (app.card && app.card->user_id == key) {
            app.card->name = m.name;
            if (m.role) app.card->role = *m.role;
            if (m.photo_url) app.card->photo = m.photo_url;
            if (m.username) app.card->username = m.username;
            app.card->can_message = m.can_message.value_or(false);
        }
        // This also fills in the "Loading..." entries that contact_mut adds while it asks for the
        // profile. Unlike on the card, a missing role or photo clears the old value. Sorting comes
        // last because it moves the entries `it` points into.
        auto it = std::find_if(app.contacts.begin(), app.contacts.end(), [&](const auto& c) { return c.peer_id == key; });
        if (it == app.contacts.end()) return;
        it->name = m.name;
        it->subtitle = m.role.value_or("");
        it->photo = m.photo_url;
        App::sort_contacts(app.contacts);
    }

    void operator()(E::LinkPreview& e) {
        app.link_previews[e.url] = std::move(e.preview);
        ctx.request_repaint();
    }

    void operator()(E::RoomSearch& e) {
        // Only the answer to the last query sent is kept, stored together with that query.
        // App::room_readable also looks through these hits for rooms the own list lacks.
        if (e.q != app.room_sent) return;
        app.room_hits = std::pair{std::move(e.q), std::move(e.rooms)};
    }

    void operator()(E::PasswordReset& e) {
        app.auth_busy = false;
        // The form may have been closed before the answer came; then only the busy state ends.
        if (app.reset_form) app.reset_form->outcome = std::move(e.error);
    }

    void operator()(E::Image& e) { app.picture_arrived(e.file_id, e.original, std::move(e.bytes)); }
    void operator()(E::Avatar& e) { app.avatar_arrived(std::move(e.url), std::move(e.bytes)); }

    void operator()(E::Uploaded& e) {
        // Count and caption are taken out at once, so the upload is over whichever way the handler
        // goes on. A count of zero ends without a notice.
        std::uint64_t n = std::exchange(app.uploads, 0);
        auto caption = std::exchange(app.upload_caption, std::nullopt);
        app.upload_text.reset();
        // The service's confirmation may have come first and made the line.
        if (caption && own_line_with_files(app.pm_msgs[std::get<0>(*caption)], e.files)) caption.reset();
        if (caption) {
            auto& [peer, text, reply] = *caption;
            // The running number keeps ids apart that are made within the same millisecond.
            app.seq += 1;
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
            std::string id = fmt::format("d-{}-{}", ms, app.seq);
            std::string name = app.me ? app.me->name : std::string("You");
            std::string role = app.me ? app.me->role.value_or("") : std::string();
            // Must be made before the call below moves both the text and the files away.
            std::string preview = App::preview_of(text, e.files);
            app.pm_msgs[peer].push_back(Msg::now(std::move(id), app.my_id, std::move(name), std::move(role),
                                                 std::move(text), std::move(e.files), std::move(reply), true));
            // Adds the partner to the list if missing. The reference is good only until the sort
            // below, so both fields are written before it.
            Contact& entry = app.contact_mut(peer);
            entry.preview = std::move(preview);
            entry.last_ts = now_rfc3339();
            App::sort_contacts(app.contacts);
            app.jump_bottom = true;
        }
        if (n == 1) app.notice(ctx, "Sent.");
        else if (n > 1) app.notice(ctx, fmt::format("Sent {} files.", n));
    }

    void operator()(E::OlderRoomHistory& e) { app.older_room_page(std::move(e)); }
    void operator()(E::OlderPmHistory& e) { app.older_pm_page(std::move(e)); }
    void operator()(E::OlderHistoryFailed&) { app.older_page_failed(); }

    void operator()(E::TaskLists& e) { app.tasks.loaded(e.room_id, std::move(e.lists)); }
    void operator()(E::TaskListSaved& e) {
        // Read out first, because the list that holds it is moved in the same call that needs it.
        std::int32_t room = e.list.room_id;
        app.tasks.store(room, std::move(e.list));
        app.tasks.draft_taken(e.ask);
    }
    void operator()(E::TaskListRemoved& e) { app.tasks.remove(e.room_id, e.list_id); }
    void operator()(E::TaskComments& e) {
        if (e.failed) app.tasks.comments_unavailable(e.item_id);
        else app.tasks.comments_loaded(e.item_id, std::move(e.comments));
    }
    void operator()(E::CommentPosted& e) {
        app.tasks.comment_added(std::move(e.comment));
        app.tasks.draft_taken(e.ask);
    }
    void operator()(E::CommentRemoved& e) { app.tasks.comment_deleted(e.item_id, e.comment_id); }

    void operator()(E::TaskFailed& e) {
        std::string text = e.message;
        // An empty text or a bare status such as "HTTP 500" says nothing to the user and is
        // replaced; any other message is shown as it came.
        if (text.empty() || text.rfind("HTTP ", 0) == 0) text = "Couldn’t save. Try again.";
        app.tasks.draft_refused(e.ask);
        app.notice(ctx, std::move(text), true);
        // The lists are loaded again so that the screen returns to what the service holds. Without
        // a room in the event the one on screen is used, and with neither nothing is asked.
        std::optional<std::int32_t> room = e.room_id;
        if (!room && app.view.is_room()) room = app.view.room;
        if (room) app.net.rest(net::Rest{net::Rest::TaskLists{*room}});
    }

    void operator()(E::Unread& e) { app.apply_unread(e); }

    void operator()(E::ProfileSaved& e) {
        app.profile_form.saving = false;
        if (app.me) {
            app.me->name = e.name;
            app.me->username = e.username;
            // A blank address leaves the known one in place; any other is kept trimmed and in
            // lower case.
            std::string email = trimmed(e.email);
            if (!email.empty()) app.me->email = unicode_lower(email);
        }
        // Moved only here, after the profile above has taken its copy.
        app.profile_form.username = std::move(e.username);
        app.profile_form.status = "Profile saved!";
        app.profile_form.status_ok = true;
    }

    void operator()(E::ProfileFailed& e) {
        app.profile_form.saving = false;
        app.profile_form.uploading = false;
        app.profile_form.status = std::move(e.message);
        app.profile_form.status_ok = false;
    }

    void operator()(E::PhotoUploaded& e) {
        app.profile_form.uploading = false;
        if (app.me) app.me->photo_url = e.photo_url;
        app.request_avatar(e.photo_url);
        app.profile_form.status = "Photo updated!";
        app.profile_form.status_ok = true;
    }

    void operator()(E::AccountRemoved&) {
        // Replaces the whole form, so no busy flag or error text of the old account carries over
        // to the next sign-in.
        app.profile_form = ProfileForm{};
        app.settings_open = false;
        app.sign_out();
        app.notice(ctx, "Your account was deleted.");
    }

    void operator()(E::AccountRemoveFailed& e) {
        app.profile_form.deleting = false;
        app.profile_form.delete_error = std::move(e.message);
    }

    void operator()(E::AdminList& e) {
        if (e.kind == "rooms") {
            app.admin_rooms = std::move(e.rows);
        } else if (e.kind == "users") {
            app.admin_users = std::move(e.rows);
            // Goes up with each new set of rows, so a reload can be told from the rows before it
            // even when they are equal.
            ++app.admin_users_serial;
        } else {
            app.admin_active = std::move(e.rows);
        }
    }

    void operator()(E::AdminDone& e) {
        app.notice(ctx, std::move(e.text));
        // With the panel closed the lists are not fetched; the notice above appears regardless.
        if (!app.admin_open) return;
        app.net.rest(net::Rest{net::Rest::AdminList{e.kind}});
        if (e.kind == "rooms" || e.kind == "active-users") app.net.rest(net::Rest{net::Rest::AdminList{"rooms"}});
    }

    // Refused as no administrator: the role may have been taken away, so the
    // profile is read again (and the panel closes if it was).
    void operator()(E::AdminRefused& e) {
        // The answer comes back as UserProfile, which compares the role. An own id without a
        // number skips this and leaves just the notice.
        if (auto id = protocol::numeric_id(app.my_id)) app.net.rest(net::Rest{net::Rest::UserProfile{*id}});
        app.notice(ctx, std::move(e.text), true);
    }

    void operator()(E::Notice& e) { app.notice(ctx, std::move(e.text)); }

    void operator()(E::UploadFailed& e) {
        // The count tells whether an upload was under way; without one nothing is given back, and
        // only the notice is shown.
        bool uploading = std::exchange(app.uploads, 0) > 0;
        app.upload_caption.reset();
        auto given_back = std::exchange(app.upload_text, std::nullopt);
        // The message never went out: what the user typed comes back,
        // unless they have started a new one.
        if (uploading && given_back && given_back->view == app.view) {
            // Text and reply are judged one by one: a new text stays, while the old reply still
            // returns if none has been chosen. The files come back in either case.
            if (app.composer_text.empty()) app.composer_text = std::move(given_back->text);
            if (!app.reply_to) app.reply_to = std::move(given_back->reply_to);
            give_back_files(std::move(given_back->files), e);
        }
        app.notice(ctx, std::move(e.text), true);
    }

    // The refused files go back to the front of the tray, the refused one (or,
    // when the batch failed as a whole, each) with the failure's text; files
    // attached meanwhile stay behind them, as many as the tray holds.
    void give_back_files(std::vector<Attachment> files, const E::UploadFailed& e) {
        // e.file is a position within the batch: with three files and a value of 1, only the
        // second is marked; without a value all three are.
        for (std::size_t i = 0; i < files.size(); ++i)
            if (!e.file || *e.file == i) files[i].refused = e.text;
        // Works in the separate `files` vector, as app.attachments is emptied item by item here
        // and replaced below. Later files that no longer fit are dropped.
        for (auto& later : app.attachments)
            if (files.size() < k_tray_files) files.push_back(std::move(later));
        app.attachments = std::move(files);
    }

    // Another request failed: an upload still on its way is left to finish.
    void operator()(E::Error& e) { app.notice(ctx, std::move(e.text), true); }
};

}  // namespace

void App::handle_net(Context& ctx) {
    // Finished decoding is taken in before the network events, which are then handled one after
    // another in the order poll returned them.
    take_decoded(ctx);
    for (auto& event : net.poll()) handle_event(ctx, std::move(event));
}

void App::handle_event(Context& ctx, net::NetEvent event) {
    // Signing in is a method of App and is caught here. The Reactor still needs its empty
    // overload, because std::visit must be callable for every kind.
    if (auto* e = std::get_if<net::NetEvent::LoggedIn>(&event.kind)) return signed_in(ctx, std::move(*e));
    std::visit(Reactor{*this, ctx}, event.kind);
}

// After a password sign-in, a sign-up, a browser sign-in or a resumed session.
void App::signed_in(Context& ctx, net::NetEvent::LoggedIn e) {
    // The hook is optional and is skipped when none is set.
    if (warm_sound) warm_sound();
    auth_busy = false;
    signup_mode = false;
    signup = net::SignupForm{};
    signup_error.reset();
    signup_status.reset();
    signup_checked.clear();
    restoring = false;
    auth_error.reset();
    // The keychain may block: off the main thread.
    token_writer().save(e.token);
    config.last_email = trimmed(login_name);
    // An empty base keeps the address already configured.
    if (!e.base.empty()) config.base_url = e.base;
    config.save();
    my_id = fmt::format("db-{}", e.user.id);
    log::get("app")->info("signed in as {}", my_id);
    if (e.user.theme) adopt_theme(ctx, *e.user.theme);
    // Copied because the user is moved into `me` on the next line, and Connect needs the name
    // after that. Likewise the id and theme are read, and the token handed to the writer, before
    // those values are moved.
    std::string name = e.user.name;
    me = std::move(e.user);
    token = std::move(e.token);
    net.send(net::NetCommand{net::NetCommand::Connect{std::move(name)}});
    net.rest(net::Rest{net::Rest::Rooms{}});
    net.rest(net::Rest{net::Rest::Contacts{}});
}

}  // namespace tarnwick::app

namespace tarnwick::app {

// Creates the writer on first use, whether to save or to clear, and hands out that same one
// afterwards. App owns it through token_saver, so the reference must not be kept beyond that.
config::token_store::Writer& App::token_writer() {
    if (!token_saver) token_saver = std::make_unique<config::token_store::Writer>();
    return *token_saver;
}

}  // namespace tarnwick::app
