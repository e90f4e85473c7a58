// A scripted app::Context: the test sets the clock, focus, the back key and
// the close request, and reads back every window command and repaint in the
// order the state gave them.
#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/context.hpp"

namespace tarnwick::test {

class FakeContext final : public app::Context {
public:
    // Input of the next frame.
    double clock = 100.0;  // toolkit seconds
    app::TimePoint instant = app::TimePoint(std::chrono::hours(1));
    bool has_focus = true;
    bool is_minimized = false;
    bool back = false;
    bool close_asked = false;
    theme::SystemMode mode = theme::SystemMode::Unknown;
    bool dragging = false;  // files dragged over the window

    // What the state did, in order: "close", "cancel-close", "show", "hide",
    // "restore", "focus", "title:<text>", "attention", "repaint",
    // "repaint-after:<ms>", "sign-of-life", "apply-theme".
    std::vector<std::string> commands;
    // Files "dropped" onto the window, taken by the next frame.
    std::vector<std::string> dropped;
    // The name of every texture made, in order, and whether with mipmaps.
    std::vector<std::pair<std::string, bool>> textures;
    // Repaints asked for from other threads through repainter().
    std::shared_ptr<std::atomic<int>> thread_repaints = std::make_shared<std::atomic<int>>(0);

    // Forgets the commands of earlier frames and clears one-frame input.
    void next_frame() {
        commands.clear();
        back = false;
        close_asked = false;
    }
    std::vector<std::string> titles() const;

    double time() const override { return clock; }
    app::TimePoint now() const override { return instant; }
    bool focused() const override { return has_focus; }
    bool minimized() const override { return is_minimized; }
    bool back_pressed() const override { return back; }
    bool close_requested() const override { return close_asked; }
    theme::SystemMode system_mode() const override { return mode; }
    bool files_dragged_over() const override { return dragging; }

    void request_repaint() override { commands.push_back("repaint"); }
    void repaint_after(app::Clock::duration delay) override {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(delay).count();
        commands.push_back("repaint-after:" + std::to_string(ms));
    }
    void sign_of_life(app::TimePoint) override { commands.push_back("sign-of-life"); }
    std::function<void()> repainter() const override {
        return [count = thread_repaints] { ++*count; };
    }
    void apply_theme() override { commands.push_back("apply-theme"); }

    void close() override { commands.push_back("close"); }
    void cancel_close() override {
        commands.push_back("cancel-close");
        close_asked = false;
    }
    void set_visible(bool visible) override { commands.push_back(visible ? "show" : "hide"); }
    void restore() override { commands.push_back("restore"); }
    void focus() override { commands.push_back("focus"); }
    void set_title(const std::string& title) override { commands.push_back("title:" + title); }
    void request_attention() override { commands.push_back("attention"); }

    std::vector<std::string> take_dropped_files() override { return std::exchange(dropped, {}); }
    std::optional<app::Texture> make_texture(const std::string& name, const app::Pixels& pixels,
                                             bool mipmaps) override {
        textures.emplace_back(name, mipmaps);
        return Context::make_texture(name, pixels, mipmaps);
    }
};

inline std::vector<std::string> FakeContext::titles() const {
    std::vector<std::string> out;
    for (const auto& c : commands)
        if (c.rfind("title:", 0) == 0) out.push_back(c.substr(6));
    return out;
}

}  // namespace tarnwick::test
