// A message's action toolbar in a rig client: resting the pointer on a
// message so that its toolbar shows, and pressing one of its buttons.
#pragma once
#include <optional>
#include <string>

#include "support/rig.hpp"

namespace tarnwick::test {

// Rests the pointer on the message drawn with `text` once the list has
// stopped moving; the answer is its toolbar's React button.
std::optional<RigWidget> rest_on(RigClient& c, const std::string& text);

// Clicks the button `name` of the toolbar whose React button is `react`.
bool click_in_toolbar(RigClient& c, const RigWidget& react, const std::string& name);

}  // namespace tarnwick::test
