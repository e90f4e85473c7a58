// The sign-in, sign-up, reset, user-name, browser sign-in and sign-out
// actions. Each changes the state and queues one command; none waits for an
// answer, which comes back as a network event.
#include <fmt/format.h>

#include <memory>

#include "app/app.hpp"
#include "base/utf8.hpp"
#include "app/text_rules.hpp"
#include "notify/links.hpp"
#include "protocol/ids.hpp"

namespace tarnwick::app {

namespace {

// Shared by the sign-up form and the user-name picker. The rule itself is in
// protocol::username_shape_ok(), so the two have to change together.
constexpr const char* k_bad_username = "Only letters, digits, dot and underscore, 3–24 characters.";

// The first sign-up check that fails, or nothing.
std::optional<std::string> signup_problem(const net::SignupForm& f) {
    // The order of the checks decides which message shows when several fail. Name and user name
    // are tested in the cleaned form that sign_up() sends; the passwords are taken as typed,
    // spaces included.
    if (trimmed(f.name).empty()) return "Enter your name.";
    if (!protocol::username_shape_ok(normalised_username(f.username))) return k_bad_username;
    // Counts characters, not bytes: three accented letters can fill six bytes and are still too
    // short.
    if (utf8::count(f.password) < 6) return "The password needs at least 6 characters.";
    if (f.password != f.password_confirm) return "The two passwords are not the same.";
    if (!f.accept_terms) return "Please accept the Terms of use to continue.";
    return std::nullopt;
}

}  // namespace

// On return auth_busy is still set, since the command has only been queued.
void App::sign_in() {
    auth_error.reset();
    auth_busy = true;
    // The trimmed address is stored back, so later actions that read the setting get the same one.
    config.base_url = trimmed_base_url(config.base_url);
    net.send(net::NetCommand{net::NetCommand::Login{config.base_url, trimmed(login_name), login_password}});
}

void App::sign_up() {
    if (auto why = signup_problem(signup)) {
        // Leaves before auth_busy is set and before anything is sent, so the form stays usable.
        signup_error = std::move(why);
        return;
    }
    signup_error.reset();
    auth_busy = true;
    config.base_url = trimmed_base_url(config.base_url);
    // Works on a copy: the cleaned values go out while the form keeps what the user typed.
    net::SignupForm form = signup;
    form.name = trimmed(signup.name);
    form.username = normalised_username(signup.username);
    form.email = trimmed(signup.email);
    net.send(net::NetCommand{net::NetCommand::Signup{config.base_url, std::move(form)}});
}

// Does nothing when the reset form is not open or its e-mail field holds only spaces; neither case
// shows a message.
void App::request_reset() {
    if (!reset_form) return;
    std::string email = trimmed(reset_form->email);
    if (email.empty()) return;
    auth_busy = true;
    net.send(net::NetCommand{net::NetCommand::RequestReset{trimmed_base_url(config.base_url), std::move(email)}});
}

void App::pick_username() {
    if (!pick_terms) {
        // The flag beside the text is false for a refusal and true while a check is running.
        pick_status = std::pair{std::string("Accept the terms of use to continue."), false};
        return;
    }
    std::string name = normalised_username(pick_name);
    if (!protocol::username_shape_ok(name)) {
        pick_status = std::pair{std::string(k_bad_username), false};
        return;
    }
    pick_busy = true;
    net.rest(net::Rest{net::Rest::SetUsername{std::move(name)}});
}

// Can be called repeatedly: it acts only when the normalised name differs from the last one
// handled. Typing "ad" shows the shape message, "ada" sends one request, and a second call with
// "ada" does nothing.
void App::maybe_check_username() {
    std::string name = normalised_username(pick_name);
    if (name == pick_checked) return;
    // Recorded before the branches, so empty and badly shaped names are not handled twice either,
    // and before the name is moved into the request.
    pick_checked = name;
    if (name.empty()) {
        pick_status.reset();
    } else if (protocol::username_shape_ok(name)) {
        pick_status = std::pair{std::string("Checking…"), true};
        net.rest(net::Rest{net::Rest::UsernameAvailable{std::move(name)}});
    } else {
        pick_status = std::pair{std::string(k_bad_username), false};
    }
}

// Follows maybe_check_username(), but with the sign-up form's own last name and status, so the two
// forms do not disturb each other.
void App::maybe_check_signup_username() {
    std::string name = normalised_username(signup.username);
    if (name == signup_checked) return;
    signup_checked = name;
    if (name.empty()) {
        signup_status.reset();
    } else if (protocol::username_shape_ok(name)) {
        signup_status = std::pair{std::string("Checking…"), true};
        // The address is trimmed for this request only; unlike sign_in(), a check made during
        // typing leaves the setting alone.
        net.send(net::NetCommand{net::NetCommand::CheckUsername{trimmed_base_url(config.base_url), std::move(name)}});
    } else {
        signup_status = std::pair{std::string(k_bad_username), false};
    }
}

void App::sign_in_with_google(Context& ctx) {
    auth_error.reset();
    oauth::Options options;
    options.wait_limit = oauth_wait_limit;
    auto started = oauth::start(ctx.repainter(), options);
    // Tested before anything is stored, so a failed start leaves an earlier wait as it was.
    if (!started.wait) {
        auth_error = fmt::format("Could not start sign-in: {}", started.error);
        return;
    }
    // Port and state are read here because the next statement moves the wait away.
    std::string address = fmt::format("{}/auth/google?native=loopback&port={}&state={}", config.base_url,
                                      started.wait->port, started.wait->state);
    oauth_wait = std::move(started.wait);
    // Carries the reason back if the browser cannot be opened. The receiving end is stored before
    // the browser is asked, so it is in place whenever the callback runs.
    auto [failed, failures] = make_channel<std::string>();
    oauth_open_failed = std::move(failures);
    // The callback holds no pointer to the App or the context, so it does not depend on either
    // still existing. The shared pointer keeps the callback copyable whatever the sender itself
    // allows.
    notify::open_in_browser(address, [failed = std::make_shared<Sender<std::string>>(std::move(failed)),
                                      repaint = ctx.repainter()](std::string why) {
        // Asks for a new frame only if the message was taken, and only if there is a repainter to
        // call.
        if (failed->send(std::move(why)) && repaint) repaint();
    });
}

// Closing the receiving end as well means that a failure reported late belongs to no attempt.
void App::cancel_browser_sign_in() {
    oauth_wait.reset();
    oauth_open_failed.close();
}

void App::sign_out() {
    // A call not yet answered cannot be shown or answered signed out: it is
    // refused (or called off) before the live connection goes. One in
    // progress goes on.
    if (call && call->unanswered()) hang_up();
    net.send(net::NetCommand{net::NetCommand::Logout{}});
    // The token is cleared in the writer as well as in memory.
    token_writer().clear();
    token.reset();
    me.reset();
    my_id.clear();
    // Set at once, without waiting for the queued logout to be carried out.
    conn = ConnState::Offline;
    // No LeaveRoom: the session that joined it has ended.
    joined_room.reset();
    view = View::home();
    login_password.clear();
    active_sent.reset();
    forget_account();
}

// Everything that belongs to the signed-out account, so a later sign-in as
// someone else shows none of it. The settings, the sign-in name, the emoji
// catalogue, the window's state and a running call stay.
void App::forget_account() {
    // Members are cleared one by one, so a new App member that belongs to an account needs its own
    // line here, or the next account will see its old value.
    rooms.clear();
    contacts.clear();
    room_msgs.clear();
    pm_msgs.clear();
    pm_open.clear();
    contact_rows.clear();
    members.clear();
    room_users.clear();
    muted.clear();
    no_dm.clear();
    open_after_join.reset();
    pinned_ids.clear();
    pinned.clear();
    scroll_to.reset();
    highlight.reset();
    room_files.clear();
    history_query.clear();
    history_hits.clear();
    history_sent.clear();
    history_done.clear();
    invite_query.clear();
    invite_hits.clear();
    invite_sent.clear();
    contact_filter.clear();
    find_mode = false;
    find_query.clear();
    find_hits.clear();
    find_sent.clear();
    room_query.clear();
    room_hits = {};
    room_sent.clear();
    nickname_edit.reset();
    pick_name.clear();
    pick_status.reset();
    // Has to go together with pick_status: maybe_check_username() skips a name equal to this one,
    // so a kept value would leave the next account typing the same name with no check and no
    // status.
    pick_checked.clear();
    composer_text.clear();
    attachments.clear();
    new_room_name.clear();
    new_room_password.clear();
    room_password.clear();
    password_room_name.clear();
    emoji_query.clear();
    emoji_target.reset();
    emoji_group_jump.reset();
    reply_to.reset();
    editing.reset();
    reaction_menu.reset();
    rename_room.reset();
    confirm.reset();
    admin_confirm.reset();
    card.reset();
    viewer.reset();
    actions_for.reset();
    mention_popup.reset();
    unread_line.reset();
    below = {View::home(), 0};
    upload_caption.reset();
    upload_text.reset();
    unconfirmed.clear();
    unsent.clear();
    uploads = 0;
    unread_asks.peers.clear();
    unread_asks.rooms.clear();
    forget_pictures();
    link_previews.clear();
    link_pending.clear();
    // Replacing the whole object also covers fields added to the form later.
    profile_form = ProfileForm{};
    admin_rooms.clear();
    admin_users.clear();
    admin_active.clear();
    admin_query.clear();
    pm_more.clear();
    pm_loading.clear();
    room_typers.clear();
    pm_typers.clear();
    typing_sent.reset();
    // The name before :: is looked up among namespaces and types only, so the member called tasks
    // does not hide the namespace.
    tasks = tasks::Tasks{};
    // The call engine already has what it needs; a later call fetches anew.
    if (!call) ice_cache.reset();
    password_room.reset();
    clear_room.reset();
    clearing_room.reset();
    joining_room.reset();
    settled_room.reset();
    older_anchor.reset();
    unread_on_open = 0;
    reconnects = 0;
    conn_error.reset();
    connected_at.reset();
    room_more = false;
    room_loading = false;
    unread_line_set = false;
    settings_open = false;
    admin_open = false;
    invite_open = false;
    requests_open = false;
    details_open = false;
    tasks_open = false;
    new_room_open = false;
    attach_open = false;
    emoji_open = false;
    show_pins = false;
    show_files = false;
    show_history = false;
    focus_edit = false;
    focus_composer = false;
    focus_composer_ext = false;
    jump_bottom = false;
    home_tab = HomeTab::Chats;
    admin_tab = AdminTab::Rooms;
    // pick_username() sets this and leaves it set, so a request still out at sign-out would
    // otherwise keep the picker busy for the next account.
    pick_busy = false;
    // Consent belongs to one account: pick_username() refuses until the next user has accepted the
    // terms too.
    pick_terms = false;
}

}  // namespace tarnwick::app
