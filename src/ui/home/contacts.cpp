// The dashboard's Contacts card body: its heading.
#include "ui/home/home.hpp"
#include "ui/kit/cards.hpp"
#include "ui/kit/layout.hpp"

namespace tarnwick::ui::home {

void contacts(app::App&) {
    kit::space(4);
    kit::card_heading(icons::Icon::Users, "Contacts");
}

}  // namespace tarnwick::ui::home
