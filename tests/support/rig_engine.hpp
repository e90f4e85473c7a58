// The in-window half of the real-window rig: it takes commands line by line
// from stdin (read on a thread of its own, which wakes the frame loop) and
// carries them out over the frames of the real window. Each command comes
// after a serial number and is answered on stdout with one line "rig
// <serial> <answer>"; a wait that the test gave up on (it sent the next
// command) is answered "timeout" (widget log lines start with
// "rig-w ", and each change of screen is told as "rig-screen <name>"). The verbs are the headless
// driver's: click by label or widget id, type, press, wheel, read the widget
// log; a few for the window itself: wait for a label or a screen,
// screenshot, palette, size, the loop's turns and the frames run and drawn so far; the account menu's way into the settings page,
// a save dialog that answers with a given path; and a few for what other
// screens start: open a room or a private conversation, place a call to a
// user id, send a private message; and whether a library opened on first
// use has been opened ("opened libvips" answers "yes" or "no": the rig
// links libvips itself, so its maps can't tell).
//
//   click <label> | click-id <word> | click-at <x> <y> | type <text> | press <key> [shift|ctrl]
//   wheel <notches> <label or @x,y> | hover <label or @x,y> | focus <word> | log | screen | wait <label>
//   wait-gone <label> | wait-focus <word> | wait-screen <name> | theme <name> | size <w> <h>
//   shot <png path> | notice <text> | error-notice <text> | open-settings | save-as <path>
//   confirm-leave <room name> | open-room <id> | open-pm <chat id> | call <user id> | pm <user id> <text>
//   link-opener <program> | xid | frames | opened <library> | quit
//   partial-check [on]: frames drawn in part, each compared with the same frame drawn whole
//     ("partial <whole> <partial> <differing> <most pixels differing>")
#pragma once
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct GLFWwindow;

namespace tarnwick::app {
struct App;
class Context;
}  // namespace tarnwick::app

namespace tarnwick::shell {
class Shell;
}

namespace tarnwick::test {

class RigEngine {
public:
    // Starts reading stdin; answers go to stdout.
    explicit RigEngine(shell::Shell& shell);
    ~RigEngine();
    RigEngine(const RigEngine&) = delete;
    RigEngine& operator=(const RigEngine&) = delete;

    // In the frame step, before the screens: answers a count of frames at
    // once (it draws nothing, and a hidden window answers too); asks for a
    // frame for any other command.
    void frame_step();
    // After the screens drew, inside the frame: moves the current command on
    // by one step (input given now reaches the next frame).
    void after_draw(app::App& app, app::Context& ctx);

private:
    void reply(const std::string& line);
    bool step(app::App& app, app::Context& ctx);
    void take_shot();
    std::string frame_counts() const;

    shell::Shell& shell_;
    std::thread reader_;
    std::mutex mutex_;
    std::deque<std::string> queued_;
    std::string serial_;   // of the current command, repeated in its answer
    std::string current_;
    int phase_ = 0;
    std::chrono::steady_clock::time_point started_;  // when the current command began
    bool waiting_ = false;  // the current command waits for the screens, not for input
    std::string shot_path_;
    std::string last_screen_;
};

}  // namespace tarnwick::test
