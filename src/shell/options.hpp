// The window's options: title, inner size and minimum size, in points.
#pragma once
#include <string>

namespace tarnwick::shell {

struct WindowOptions {
    std::string title = "Tarnwick";
    int width = 1180;
    int height = 780;
    int min_width = 560;
    int min_height = 460;
    // No window icon of our own: the desktop's default stands in.
    bool empty_icon = true;
    // Tests start the window hidden so nothing flashes on a real desktop.
    bool visible = true;
};

WindowOptions default_options();

}  // namespace tarnwick::shell
