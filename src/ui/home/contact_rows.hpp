// One row of the Contacts card's lists (a request, a contact, a sent
// request or a search hit), its round buttons, and the nickname editor
// that stands in for a contact's row. Inside this folder only.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "icons/icon.hpp"
#include "protocol/user_records.hpp"
#include "ui/home/contact_act.hpp"
#include "kit/colour.hpp"
#include "kit/id.hpp"
#include "kit/interact.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::home {

struct RowButton {
    std::string_view word;  // with the account id, the button's widget id
    icons::Icon icon;
    bool filled = false;
    std::string_view hover;
};

struct RowLook {
    std::int32_t user_id = 0;
    std::string shown;        // the nickname or the name
    std::string avatar_name;  // initials always from the service's name
    std::optional<std::string> photo;
    std::string status;  // empty: none
    kit::Rgba status_colour;
    std::optional<std::string> username;
    std::optional<bool> online;  // a presence dot on the avatar
    bool clickable = false;
    std::vector<RowButton> buttons;  // from the right
};

struct RowClick {
    std::optional<std::size_t> button;  // the index in `buttons`
    bool row = false;                   // elsewhere on a clickable row
    ImRect button_rect;                 // of the clicked button
};

// A full-width row 54 points high.
RowClick contact_row(app::App& app, const RowLook& look);
// Takes the next row's place without drawing it when it lies outside the
// visible part (true), so long lists cost what their visible rows cost.
bool skip_unseen_row();

// In place of the row of `row` while its nickname is edited.
void nickname_editor(app::App& app, const protocol::ContactRow& row, std::string& text, Act& act);

// The round button painted at `r` (see round()).
kit::Response round_at(kit::Id id, const ImRect& r, icons::Icon icon, bool filled, std::string_view hover);

}  // namespace tarnwick::ui::home
