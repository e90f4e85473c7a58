// The application's view of the real window: app::Context over the shell,
// the repaint scheduler and the desktop's appearance setting.
#pragma once
#include "app/context.hpp"
#include "shell/shell.hpp"

namespace tarnwick::shell {

// Most calls forward straight to the shell, so their results follow its frame loop; repaints, the
// theme and textures bypass it and are implemented in the source file.
class WindowContext final : public app::Context {
public:
    explicit WindowContext(Shell& shell) : shell_(shell) {}

    double time() const override;
    // The shell's stored frame time, not a fresh clock reading: calls within one frame agree with
    // each other.
    app::TimePoint now() const override { return shell_.frame_time(); }
    bool focused() const override { return shell_.focused(); }
    bool minimized() const override { return shell_.minimized(); }
    bool back_pressed() const override { return shell_.back_pressed(); }
    bool close_requested() const override { return shell_.close_requested(); }
    theme::SystemMode system_mode() const override;

    void request_repaint() override;
    void repaint_after(app::Clock::duration delay) override;
    void sign_of_life(app::TimePoint at) override;
    // Returns a closure that asks for a repaint when called; creating it requests nothing.
    std::function<void()> repainter() const override;
    std::function<void()> waker() const override;
    void apply_theme() override;

    void close() override { shell_.close(); }
    void cancel_close() override { shell_.cancel_close(); }
    void set_visible(bool visible) override { shell_.set_visible(visible); }
    void restore() override { shell_.restore(); }
    void focus() override { shell_.focus(); }
    void set_title(const std::string& title) override { shell_.set_title(title); }
    void request_attention() override { shell_.request_attention(); }

    // Taking hands the files over, so a second caller gets only what was dropped after the first
    // call.
    std::vector<std::string> take_dropped_files() override { return shell_.take_dropped_files(); }
    bool files_dragged_over() const override { return shell_.files_dragged_over(); }
    // Nothing when the pixel buffer's size does not fit the dimensions or the upload fails.
    std::optional<app::Texture> make_texture(const std::string& name, const app::Pixels& pixels,
                                             bool mipmaps) override;

private:
    // Held by reference and not owned: the shell must outlive this object.
    Shell& shell_;
};

}  // namespace tarnwick::shell
