// The top bar's announcement of incoming contact requests: a pill with the
// icon, "Contact request(s)" (no words in the phone layout) and the count;
// a click opens the contact-requests dialog. Takes no space without one.
#pragma once

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui {

void requests_pill(app::App& app);

}  // namespace tarnwick::ui
