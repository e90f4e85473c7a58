// Showing a frame: the whole back buffer by a swap, or, where the driver
// can copy a part of it to the window (GLX_MESA_copy_sub_buffer; Mesa's
// software renderer can), only the rectangles that changed. The back buffer
// then keeps the last frame, so the next one redraws only what changed.
#pragma once
#include "shell/damage.hpp"

struct GLFWwindow;

namespace tarnwick::shell {

class Presenter {
public:
    // Looks for the copy in the window's current context.
    explicit Presenter(GLFWwindow* window);
    // Parts of a frame can be shown: the back buffer outlives a frame.
    bool copies() const { return copy_ != nullptr; }
    // Shows `r` of the back buffer (a framebuffer `fb_h` high); only when copies().
    void show(const PixelRect& r, int fb_h) const;

private:
    GLFWwindow* window_ = nullptr;
    void (*copy_)(void*, unsigned long, int, int, int, int) = nullptr;
};

}  // namespace tarnwick::shell
