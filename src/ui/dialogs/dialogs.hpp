// The dialog layer: every frame after the screen it opens a modal for each
// dialog whose trigger in `app::App` is set (several at once stack, the
// later in front), runs its body and carries out what the body reported.
// The bodies draw and report only; requests go out from here.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/types.hpp"

namespace tarnwick::app {
struct App;
class Context;
}  // namespace tarnwick::app

namespace tarnwick::ui::dialogs {

// All dialogs of the signed-in application and the profile card, in their
// fixed order: wherever the router shows the dialogs, the card can open.
void show(app::App& app, app::Context& ctx);

// The width a body gets: `wanted`, or in the phone layout what leaves 16
// points between the dialog and each window edge (at least 220).
float content_width(float wanted, bool narrow, float window_width);

// The room's name from the list, else "Room {id}".
std::string room_display_name(const app::App& app, std::int32_t room_id);

// Title, text and button of a pending confirmation.
struct ConfirmTexts {
    std::string title, body, button;
};
ConfirmTexts confirm_texts(const app::Confirm& confirm);

// The bodies. Each fills the width it is given, starts with the title row
// and closes its modal on "Cancel" or the title's close button.
void password_body(float width, std::int32_t room_id, app::App& app, bool& join);
// `busy`: the service has the request; `error`: its refusal, under the name.
void new_room_body(float width, std::string& name, std::string& password, bool busy,
                   std::optional<std::string>& error, bool& create);
void rename_body(float width, std::string& name, bool& save);
void clear_body(float width, std::string_view room_name, bool& confirmed);
void confirm_body(float width, const ConfirmTexts& texts, bool& confirmed);

// What an invite's text names: an e-mail address (an "@" after the first
// character), else a user name once leading "@"s are dropped, if well formed.
struct InviteTarget {
    enum class Kind : std::uint8_t { Email, Username, Invalid };
    Kind kind = Kind::Invalid;
    std::string value;
};
InviteTarget invite_target(std::string_view text);

}  // namespace tarnwick::ui::dialogs

namespace tarnwick::ui::invite_dialog {

// The invite body for the open room; `target` is what to invite.
void body(float width, app::App& app, std::optional<std::string>& target);

}  // namespace tarnwick::ui::invite_dialog

namespace tarnwick::ui::attach_menu {

// Photo, Video or File: opens the file dialog for it, then closes.
void body(float width, app::App& app, app::Context& ctx);

}  // namespace tarnwick::ui::attach_menu
