// The opening splash: the brand word and a spinner, shown while the stored
// session is checked. Reads nothing but the clock.
#pragma once

namespace tarnwick::ui {

void draw_splash(double time_seconds);

}  // namespace tarnwick::ui
