// What the frame step needs of the window and the toolkit, and nothing more:
// the frame's clock and input facts, repaints, and the window commands. The
// real window implements it in shell/; tests drive the state with a fake.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/pixels.hpp"
#include "app/types.hpp"
#include "theme/theme.hpp"

namespace tarnwick::app {

class Context {
public:
    virtual ~Context() = default;

    // The toolkit's input time of this frame, in seconds since start.
    virtual double time() const = 0;
    // The monotonic clock as this frame reads it.
    virtual TimePoint now() const = 0;
    virtual bool focused() const = 0;
    virtual bool minimized() const = 0;
    // Mouse button 4 or the keyboard's Back key since the last frame.
    virtual bool back_pressed() const = 0;
    // The user asked to close the window in this frame.
    virtual bool close_requested() const = 0;
    virtual theme::SystemMode system_mode() const = 0;

    virtual void request_repaint() = 0;
    virtual void repaint_after(Clock::duration delay) = 0;
    // The live connection showed a sign of life at `at` (opened, or answered
    // its keep-alive): what is to be drawn some time after the last one waits
    // anew, without a frame.
    virtual void sign_of_life(TimePoint at) { (void)at; }
    // A repaint request that any thread may call, for as long as the process runs.
    virtual std::function<void()> repainter() const = 0;
    // Like repainter(), for news that may change nothing on screen: the frame
    // step runs and draws only when it asks to.
    virtual std::function<void()> waker() const { return repainter(); }

    // Fonts, global style and the active palette's colours, once at start-up.
    virtual void apply_theme() = 0;

    // Window commands.
    virtual void close() = 0;
    virtual void cancel_close() = 0;
    virtual void set_visible(bool visible) = 0;
    virtual void restore() = 0;  // leave the minimised state
    virtual void focus() = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void request_attention() = 0;

    // Files dropped onto the window since the last frame, in the order the
    // window reported them; taking them empties the list.
    virtual std::vector<std::string> take_dropped_files() { return {}; }
    // Files are being dragged over the window (before any drop).
    virtual bool files_dragged_over() const { return false; }
    // A texture of `pixels` under `name` (linear filtering, clamped edges;
    // mipmaps when asked). Main thread only. Without a graphics context the
    // texture holds only the size, which is all the state looks at.
    virtual std::optional<Texture> make_texture(const std::string& name, const Pixels& pixels, bool mipmaps) {
        (void)name;
        (void)mipmaps;
        return std::make_shared<const TexturePicture>(0, pixels.width, pixels.height, nullptr);
    }
};

}  // namespace tarnwick::app
