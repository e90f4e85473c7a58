// The profile card: one person's avatar, names, presence and what the user
// can do with them (write, call, add or accept as a contact, edit the own
// profile, kick from the open room). Beside the place it was opened from on
// a wide window, a sheet along the bottom on a narrow one.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/types.hpp"
#include "protocol/user_records.hpp"

namespace tarnwick::app {
struct App;
class Context;
}

namespace tarnwick::ui::card {

enum class Presence : std::uint8_t { Online, Offline, Unknown };

// What the card shows, worked out from the state each frame.
struct Facts {
    bool own = false;
    std::int32_t account = 0;
    std::optional<protocol::ContactRow> row;
    bool may_message = false;
    bool waiting = false;
    Presence presence = Presence::Unknown;
    std::string title;
    std::optional<std::string> second;
    std::optional<std::string_view> chip;
    bool can_kick = false;
};
Facts facts(const app::App& app, const app::ProfileCard& card);

// The card's buttons, the first case that applies.
enum class Buttons : std::uint8_t { EditProfile, MessageAndCall, Waiting, Accept, Sent, AddContact };
Buttons buttons(const Facts& facts, const app::ProfileCard& card);

enum class CardAction : std::uint8_t { Message, VoiceCall, AddContact, Accept, EditProfile, Kick };

// Where the card's top-left corner goes on a wide window.
ImVec2 place(const ImRect& anchor, const ImRect& screen, float height);

// Draws the card while the state holds one and carries out its action.
void profile_card(app::App& app, app::Context& ctx);

}  // namespace tarnwick::ui::card
