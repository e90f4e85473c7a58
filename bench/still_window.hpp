// A window for benchmarks of the state: focused, still, and deaf to every
// command, so only the state's own work is timed.
#pragma once
#include <functional>
#include <string>

#include "app/context.hpp"

namespace tarnwick::bench {

class StillWindow final : public app::Context {
public:
    double time() const override { return 0; }
    app::TimePoint now() const override { return {}; }
    bool focused() const override { return true; }
    bool minimized() const override { return false; }
    bool back_pressed() const override { return false; }
    bool close_requested() const override { return false; }
    theme::SystemMode system_mode() const override { return theme::SystemMode::Unknown; }
    void request_repaint() override {}
    void repaint_after(app::Clock::duration) override {}
    std::function<void()> repainter() const override { return [] {}; }
    void apply_theme() override {}
    void close() override {}
    void cancel_close() override {}
    void set_visible(bool) override {}
    void restore() override {}
    void focus() override {}
    void set_title(const std::string&) override {}
    void request_attention() override {}
};

}  // namespace tarnwick::bench
