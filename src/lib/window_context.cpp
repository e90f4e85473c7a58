/*
 * Forwards the window's services to Dear ImGui, the platform, the repaint functions and the theme,
 * keeping no state of its own here.
 */
#include "lib/window_context.hpp"

#include <imgui.h>

#include "platform/appearance.hpp"
#include "ui/kit/repaint.hpp"

namespace tarnwick::lib {

double WindowContext::time() const { return ImGui::GetTime(); }

theme::SystemMode WindowContext::system_mode() const {
    switch (platform::color_scheme()) {
        case platform::ColorScheme::light: return theme::SystemMode::Light;
        case platform::ColorScheme::dark: return theme::SystemMode::Dark;
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        case platform::ColorScheme::unknown: break;
    }
    return theme::SystemMode::Unknown;
}

void WindowContext::request_repaint() { ui::kit::request_repaint(); }
void WindowContext::repaint_after(app::Clock::duration delay) { ui::kit::repaint_after(delay); }
// The lambda captures nothing, so it may outlive this object.
std::function<void()> WindowContext::repainter() const { return [] { ui::kit::request_repaint(); }; }
void WindowContext::apply_theme() { theme::apply(); }

}  // namespace tarnwick::lib
