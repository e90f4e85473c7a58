// The real-window rig, test side: the local service with a seed, a scratch
// home, and real clients (tarnwick_rig_client, one process and window each)
// driven with the headless driver's verbs over a pipe. Every verb waits for
// the client's answer, which comes once the frames it needs were drawn.
//
//   test::RigWorld world(seed);
//   auto ada = world.client("ada");
//   ASSERT_TRUE(ada->wait_screen("sign-in"));
//   ada->click_id("sign-in-email");
//   ada->type("ada");
//   ada->press("Enter");
//   EXPECT_TRUE(world.service->wait_request("POST", "/login", 5s));
#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service.hpp"
#include "support/child_process.hpp"
#include "support/patience.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick::test {

// One entry of a client's widget log, as it was drawn in the answering frame.
struct RigWidget {
    std::string role, label, value;
    bool enabled = true, focused = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    unsigned id = 0;
};


class RigClient {
public:
    RigClient(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env);

    // The answer to one command ("ok", "end", "error ..."), or "" at the limit.
    std::string command(const std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(30));
    bool ok(const std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return command(line, limit) == "ok";
    }

    bool click(const std::string& label) { return ok("click " + label); }
    bool click_id(const std::string& word) { return ok("click-id " + word); }
    bool click_at(const RigWidget& w) {
        return ok("click-at " + std::to_string((w.x0 + w.x1) * 0.5f) + " " + std::to_string((w.y0 + w.y1) * 0.5f));
    }
    // Clicks the first widget of `role` (e.g. "checkbox") in a fresh log.
    bool click_role(const std::string& role);
    bool type(const std::string& text) { return ok("type " + text); }
    bool press(const std::string& key) { return ok("press " + key); }
    bool wheel(float notches, const std::string& label) { return ok("wheel " + std::to_string(notches) + " " + label); }
    bool focus(const std::string& word) { return ok("focus " + word); }
    // Waits until a widget with this label is drawn (or no longer is).
    bool wait(const std::string& label, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return ok("wait " + label, patient(limit));
    }
    bool wait_gone(const std::string& label, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return ok("wait-gone " + label, patient(limit));
    }
    // Waits until the widget with id word `word` (or, failing that, the
    // field with that hint; or "role:checkbox", the first of a role) holds
    // the keyboard focus.
    bool wait_focus(const std::string& word, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return ok("wait-focus " + word, patient(limit));
    }
    // Waits until the widget with id word `word` (or "role:checkbox", the
    // first of a role) holds `text` (a line break written "\\n").
    bool wait_value(const std::string& word, const std::string& text,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return ok("wait-value " + word + " " + text, limit);
    }
    bool wait_screen(const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return ok("wait-screen " + name, patient(limit));
    }
    // Fills the sign-in card's fields and presses Enter in the password.
    bool sign_in(const std::string& login, const std::string& password) {
        return click_id("sign-in-email") && type(login) && click_id("sign-in-password") && type(password) &&
               press("Enter");
    }
    bool theme(const std::string& name) { return ok("theme " + name); }
    // Opens a conversation as the lists would (the room by id, or a partner).
    bool open_room(int id) { return ok("open-room " + std::to_string(id)); }
    bool open_pm(const std::string& peer) { return ok("open-pm " + peer); }
    bool size(int w, int h) { return ok("size " + std::to_string(w) + " " + std::to_string(h)); }
    // A screenshot of the next frame into the screenshot folder as `name`.png.
    bool shot(const std::string& name);

    std::vector<RigWidget> log();
    // The first logged widget with this label (or id word), from a fresh log.
    std::optional<RigWidget> widget(const std::string& label);
    std::optional<RigWidget> widget_id(const std::string& word);
    // The first control (anything but a plain label) with this label.
    std::optional<RigWidget> control(const std::string& label);
    // The control (or else label) with this label once it stands still: the
    // same place in two frames running (a list still scrolling to its end, a
    // modal still fitting its content); nothing when it never does within
    // a patient bound.
    std::optional<RigWidget> settled(const std::string& label);
    // The client's X11 window.
    unsigned long xid();

    // Asks the client to close and waits for its exit status.
    std::optional<int> quit();
    ChildProcess& process() { return process_; }

private:
    ChildProcess process_;
    std::size_t read_ = 0;
    unsigned serial_ = 0;
};

// A loopback port that was free a moment ago, outside the range of ports
// the system picks by itself.
std::uint16_t free_port();

class RigWorld {
public:
    // The service on a free port with this seed and a private X server;
    // every client's settings point at the service and its scratch home is
    // its own. `screen` is the X server's size ("1180x780").
    explicit RigWorld(const std::string& seed_json, const std::string& screen = "1600x1200");

    // Starts client `name` (its home, keychain file and instance port are
    // kept by name, so a second start is a restart). `size` like "560x780";
    // `extra` is added to its environment (a sound server's routing).
    std::unique_ptr<RigClient> client(const std::string& name, const std::string& size = "1180x780",
                                      const std::map<std::string, std::string>& extra = {});
    // A client started, signed in as `login` and on the home screen; each step
    // that fails is a test failure. Null only when no process could start.
    std::unique_ptr<RigClient> signed_in(const std::string& name, const std::string& login,
                                         const std::string& password, const std::string& size = "1180x780");

    ScratchDir dir;
    std::unique_ptr<local_service::Service> service;
    // A client's server when it is not the service itself (a fault proxy in
    // front of it); read when the client first starts.
    std::map<std::string, std::string> base_urls;
    // The world's own X server (":N"): its clients' pointers and keys meet
    // no other test's windows.
    std::string display;
    std::string error;  // why the world could not start, else empty

private:
    std::map<std::string, std::string> env(const std::string& name) const;
    std::unique_ptr<ChildProcess> xserver_;
    std::map<std::string, std::uint16_t> ports_;
};

}  // namespace tarnwick::test
