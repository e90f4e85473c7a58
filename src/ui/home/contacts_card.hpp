// The lists of the dashboard's Contacts card (`home::contacts`): "My
// contacts" (incoming requests, contacts and sent requests, with a filter)
// and "Find people" (the user search). Rows and menus only record an
// `Act`; the card carries it out once its list has been drawn.
//
// Index, in on-screen order
//   my_contacts()       the "My contacts" list
//   people_list()       the "Find people" results
//   round()             the rows' 32-point round buttons
#pragma once
#include <string_view>

#include "icons/icon.hpp"
#include "ui/home/contact_act.hpp"
#include "kit/id.hpp"
#include "kit/interact.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::home {

void my_contacts(app::App& app, Act& act);
void people_list(app::App& app, Act& act);

// 32 x 32 at the layout cursor: `filled` is the accent circle with a white
// icon; otherwise a faint icon with a ring while hovered.
kit::Response round(kit::Id id, icons::Icon icon, bool filled, std::string_view hover);

}  // namespace tarnwick::ui::home
