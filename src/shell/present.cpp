/*
 * Looks up the driver's partial copy once, at construction, and uses it to put changed rectangles
 * of the back buffer on the window; without it, show does nothing.
 */
#include "shell/present.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "base/log.hpp"

// Last: the X11 headers' macros must not reach the code above.
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#include <GLFW/glfw3native.h>

namespace tarnwick::shell {

Presenter::Presenter(GLFWwindow* window) : window_(window) {
    if (!glfwExtensionSupported("GLX_MESA_copy_sub_buffer")) {
        log::get("")->debug("frames are shown whole: the driver cannot show part of one");
        return;
    }
    copy_ = reinterpret_cast<void (*)(void*, unsigned long, int, int, int, int)>(
        glfwGetProcAddress("glXCopySubBufferMESA"));
    if (copy_) log::get("")->debug("frames are shown in part where they changed");
}

void Presenter::show(const PixelRect& r, int fb_h) const {
    if (!copy_ || r.width() <= 0 || r.height() <= 0) return;
    // GLX counts rows from the bottom: in a framebuffer 780 high, rows 100 to 150 start at y =
    // 630.
    copy_(glfwGetX11Display(), glfwGetGLXWindow(window_), r.x0, fb_h - r.y1, r.width(), r.height());
}

}  // namespace tarnwick::shell
