// The native shell: one GLFW window with an OpenGL 3.3 core context and a
// Dear ImGui context, and the event-driven frame loop. Knows nothing of the
// application state; the application plugs in through `Application`.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/damage.hpp"
#include "shell/options.hpp"
#include "shell/present.hpp"

struct GLFWwindow;

namespace tarnwick::shell {

class Shell;

// The window loop's application interface: two per-frame operations.
class Application {
public:
    virtual ~Application() = default;
    virtual void logic(Shell& shell) = 0;  // before the screens: state, events
    virtual void ui(Shell& shell) = 0;     // the screens, inside the ImGui frame
};

class Shell {
public:
    // Opens the window and the GL and ImGui contexts; nothing when the display
    // or the GL 3.3 context cannot be had (the text says why).
    static std::unique_ptr<Shell> open(const WindowOptions& options, std::string& error);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Runs turns until the window closes (and the close is not cancelled).
    // A turn runs the frame step, then draws a frame when something asked
    // for one (input, a repaint, a deadline), at most 60 a second; a wake
    // alone runs the frame step only, and so does every turn while the
    // window is hidden. `max_turns` bounds the run for tests; 0: no bound.
    int run(Application& app, int max_turns = 0);
    // Runs the frame step and draws exactly one frame; tests pass
    // present=false to read the back buffer before it is swapped away.
    void frame(Application& app, bool present = true);

    // Window operations (main thread).
    void set_title(const std::string& title);
    void set_visible(bool visible);
    void focus();
    void restore();  // leaves the minimised state
    void request_attention();
    bool focused() const;
    bool visible() const;
    bool minimized() const;
    // True once in the frame in which the user asked to close; the logic may
    // cancel it (keep running in the tray).
    bool close_requested() const { return close_requested_; }
    void cancel_close();
    void close();
    // Files are being dragged over the window (no drop yet).
    bool files_dragged_over() const;
    // The X11 display and window (null and 0 off X11).
    static void* x11_display();
    unsigned long x11_window() const;
    // Files dropped onto the window since the last call.
    std::vector<std::string> take_dropped_files();
    // Mouse button 4 or the keyboard's Back key since the last frame.
    bool back_pressed() const { return back_pressed_; }

    GLFWwindow* window() const { return window_; }
    float content_scale() const;
    std::chrono::steady_clock::time_point frame_time() const { return frame_time_; }
    // Dear ImGui's time of the current frame, the same in the logic and in
    // the screens (seconds).
    double frame_seconds() const { return frame_seconds_; }

    // Since the window opened: turns of the loop (each runs the frame step),
    // frames run (the screens laid out) and frames drawn to the window. A
    // quiet window adds to none of them.
    long turns() const { return turns_; }
    long frames_run() const { return frames_run_; }
    long frames_drawn() const { return frames_drawn_; }

    // Reads the back buffer after a frame as RGBA rows, top row first.
    std::vector<unsigned char> read_pixels(int& width, int& height) const;

    // Tests: while on, every frame the loop draws in part (only where it
    // changed) is drawn whole once more from the same lists, and the two
    // back buffers compared pixel by pixel.
    struct PartialCheck {
        long whole = 0;      // frames drawn whole
        long partial = 0;    // frames drawn in part (also those where nothing changed)
        long differing = 0;  // partial frames whose pixels differ from the whole one
        long worst = 0;      // the most pixels that differed in one frame
    };
    void check_partial_frames(bool on) { checking_ = on; }
    const PartialCheck& partial_check() const { return check_; }

private:
    Shell() = default;
    // The frame step of a turn; false when the window is to close.
    bool begin_turn(Application& app);
    // The screens' frame: laid out, then drawn and shown unless superseded;
    // `in_part` lets it draw and show only what changed.
    void draw(Application& app, bool present, bool in_part = false);
    // Renders the frame's lists: whole, or clipped to each damaged rectangle.
    void render(const Damage& damage, int fb_w, int fb_h);
    // The partial frame just rendered against the same lists drawn whole.
    void compare_with_whole(const Damage& damage, int fb_w, int fb_h);
    // Waits for the next turn; true when it is to draw (false: a wake only).
    bool wait_for_turn();
    // Gives freed heap back to the system, on the way into an idle wait.
    void return_free_memory();
    // Dear ImGui holds input events that the next frame takes.
    bool input_queued() const;

    // Dear ImGui settles hover and release states over a couple of frames,
    // so every burst of input is followed by two more frames.
    static constexpr int k_settle_frames = 2;
    static constexpr std::chrono::steady_clock::duration k_frame_gap = std::chrono::microseconds(16667);

    GLFWwindow* window_ = nullptr;
    bool close_requested_ = false;
    bool back_pressed_ = false;
    std::chrono::steady_clock::time_point frame_time_{};
    double frame_seconds_ = 0;
    double last_clock_ = -1;  // glfwGetTime() of the last frame run
    double turn_clock_ = 0;
    float turn_step_ = 0;
    std::chrono::steady_clock::time_point last_shown_{};
    int settle_ = 0;
    long turns_ = 0;
    std::string last_title_;
    long frames_run_ = 0;
    long frames_drawn_ = 0;
    long frames_at_trim_ = 0;
    std::chrono::steady_clock::time_point last_trim_{};
    std::optional<Presenter> presenter_;
    DamageTracker damage_;
    int fb_w_ = 0, fb_h_ = 0;
    bool resized_before_ = false;  // the last frame was swapped whole while resizing
    bool checking_ = false;
    PartialCheck check_;

public:
    // Runs after each frame is rendered, before it is shown (tests read
    // the back buffer here).
    std::function<void()> before_present;
    // Filled by the GLFW callbacks.
    struct Input {
        std::vector<std::string> dropped;
        bool back = false;
        bool exposed = false;  // the window's content must be drawn anew
        int events = 0;
    } input_;
};

}  // namespace tarnwick::shell
