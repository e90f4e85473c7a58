// The product mark on its gradient tile, as on the sign-in cards and the
// splash. Keeps nothing.
#pragma once

namespace tarnwick::ui {

// Allocates a `size` square (hover only) and paints the tile in it.
void brand_tile(float size);

}  // namespace tarnwick::ui
