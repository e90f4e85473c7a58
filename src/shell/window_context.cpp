/*
 * Carries out the context calls that need more than a forward to the shell. The desktop's colour
 * scheme becomes a theme mode, repaint and theme calls go to free functions, and pixels become a
 * GL texture whose deleter retires it.
 */
#include "shell/window_context.hpp"

#include "icons/gl_texture.hpp"
#include "base/log.hpp"
#include "platform/appearance.hpp"
#include "base/repaint.hpp"

namespace tarnwick::shell {

double WindowContext::time() const { return shell_.frame_seconds(); }

theme::SystemMode WindowContext::system_mode() const {
    switch (platform::color_scheme()) {
        case platform::ColorScheme::light: return theme::SystemMode::Light;
        case platform::ColorScheme::dark: return theme::SystemMode::Dark;
        case platform::ColorScheme::unknown: break;
    }
    return theme::SystemMode::Unknown;
}

void WindowContext::request_repaint() { repaint::request(); }
void WindowContext::repaint_after(app::Clock::duration delay) { repaint::after(delay); }
void WindowContext::sign_of_life(app::TimePoint at) { repaint::move_anchor(repaint::Anchor::SignOfLife, at); }
// Both closures capture nothing, so they stay callable after this object is gone.
std::function<void()> WindowContext::repainter() const { return [] { repaint::request(); }; }
std::function<void()> WindowContext::waker() const { return [] { repaint::wake(); }; }
void WindowContext::apply_theme() { theme::apply(); }

std::optional<app::Texture> WindowContext::make_texture(const std::string& name, const app::Pixels& pixels,
                                                        bool mipmaps) {
    // The upload gets a bare pointer without a length, so the buffer must match exactly: 2 by 3
    // pixels need 24 bytes. A mismatch returns nothing, unlogged.
    if (pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4) return std::nullopt;
    std::string error;
    auto tex = icons::gl_upload_rgba(pixels.width, pixels.height, pixels.rgba.data(), mipmaps, error);
    if (!tex) {
        log::get("app")->warn("could not load {}: {}", name, error);
        return std::nullopt;
    }
    // Textures are dropped by the state on the main thread, perhaps after
    // this frame's drawing already used them: freed once it is rendered.
    return std::make_shared<const app::TexturePicture>(
        *tex, pixels.width, pixels.height, [context = icons::gl_context_serial()](std::uint64_t id) {
            // The serial is read at upload and kept with the id, because a texture name has
            // meaning only within its own GL context.
            icons::gl_retire_texture(static_cast<std::uint32_t>(id), context);
        });
}

}  // namespace tarnwick::shell
