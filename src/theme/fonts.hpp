// Font registration for the interface (Inter, embedded).
#pragma once

namespace tarnwick::theme {

// Registers the interface font in the current context's atlas.
void install_fonts();

}  // namespace tarnwick::theme
