// Actions of the settings page, the administration panel's confirmations
// and the message action bar. Each changes the state and queues at most one
// request; outcomes come back as network events.
#include <type_traits>
#include <variant>

#include "app/app.hpp"
#include "platform/dialogs.hpp"

namespace tarnwick::app {

namespace {

// Turns the pending confirmation into its request. The last branch takes every kind not named
// before it, so a newly added kind needs a branch of its own above.
net::Rest admin_operation(const AdminConfirm& confirm) {
    return std::visit(
        [](const auto& c) -> net::Rest {
            using C = std::decay_t<decltype(c)>;
            // The test is made at compile time because the kinds have different fields; with a
            // plain if, each branch would have to compile for all of them.
            if constexpr (std::is_same_v<C, admin_confirm::DeleteRoom>)
                return net::Rest{net::Rest::AdminDeleteRoom{c.room_id}};
            else if constexpr (std::is_same_v<C, admin_confirm::DeleteAccount>)
                return net::Rest{net::Rest::AdminDeleteUser{c.user_id}};
            else if constexpr (std::is_same_v<C, admin_confirm::Role>)
                return net::Rest{net::Rest::AdminSetRole{c.user_id, c.role}};
            else
                return net::Rest{net::Rest::AdminKick{c.room_id, c.user_id}};
        },
        confirm);
}

}  // namespace

void App::open_settings() {
    settings_open = true;
    admin_open = false;
    // The form is built anew at each opening, so edits left in it earlier are dropped. Without an
    // account the fields stay empty, yet the form still counts as loaded.
    ProfileForm form;
    if (me) {
        form.name = me->name;
        form.username = me->username.value_or("");
        form.email = me->email.value_or("");
    }
    form.loaded = true;
    profile_form = std::move(form);
}

void App::pick_profile_photo() {
    auto path = platform::open_file(
        {"Choose a profile photo", "Pictures", {"png", "jpg", "jpeg", "webp", "gif", "bmp"}});
    // Cancelling the dialog leaves the form and its status untouched.
    if (!path) return;
    profile_form.uploading = true;
    profile_form.status.reset();
    net.rest(net::Rest{net::Rest::UploadPhoto{net::Picked{net::Picked::Path{std::move(*path)}}}});
}

void App::run_admin_confirm() {
    // The confirmation is emptied as it is taken, so a second call finds nothing and sends no
    // second request.
    auto taken = std::exchange(admin_confirm, std::nullopt);
    if (taken) net.rest(admin_operation(*taken));
}

void App::toggle_actions(const std::string& message_id) {
    // One id is held at a time, so opening the bar on another message closes the first.
    if (actions_for == message_id)
        actions_for.reset();
    else
        actions_for = message_id;
}

}  // namespace tarnwick::app

namespace tarnwick::app {

void App::leave_admin() {
    admin_open = false;
    admin_confirm.reset();
    admin_rooms.clear();
    admin_users.clear();
    // Moves on as the list is emptied, so a number noted before leaving no longer matches.
    ++admin_users_serial;
    admin_active.clear();
    admin_query.clear();
}

}  // namespace tarnwick::app
