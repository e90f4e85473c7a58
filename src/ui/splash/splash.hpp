// The opening splash, shown while a stored sign-in is checked: the brand
// tile and a spinner. Reads nothing but the palette and the clock.
#pragma once

namespace tarnwick::ui {

// The splash as a column in the current area.
void opening();

// The splash over the whole window on the ambient background (the window
// loop shows it before the application state exists).
void draw_splash();

}  // namespace tarnwick::ui
