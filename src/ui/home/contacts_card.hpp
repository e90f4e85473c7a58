// The dashboard's Contacts card: "My contacts" (incoming requests, contacts
// and sent requests, with a filter) and "Find people" (the user search).
// Rows and menus only record an `Act`; the card carries it out once its
// list has been drawn.
//
// Index, in on-screen order
//   contacts_card()     the card body: heading, switch, field, list
//   my_contacts()       the "My contacts" list
//   people_list()       the "Find people" results
//   round()             the rows' 32-point round buttons
#pragma once
#include <string_view>

#include "icons/icon.hpp"
#include "ui/home/contact_act.hpp"
#include "ui/kit/id.hpp"
#include "ui/kit/interact.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::home {

void contacts_card(app::App& app);
void my_contacts(app::App& app, Act& act);
void people_list(app::App& app, Act& act);

// 32 x 32 at the layout cursor: `filled` is the accent circle with a white
// icon; otherwise a faint icon with a ring while hovered.
kit::Response round(kit::Id id, icons::Icon icon, bool filled, std::string_view hover);

// The card's empty state (icon on a disc, title, wrapped hint) and a group
// caption in capitals with its count.
void card_empty(icons::Icon icon, std::string_view title, std::string_view hint);
void card_group_label(std::string_view caption, long count);

}  // namespace tarnwick::ui::home
