#include "support/rig_engine.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "app/app.hpp"
#include "app/task_actions.hpp"
#include "base/lazy/lazy.hpp"
#include "notify/links.hpp"
#include "platform/dialogs.hpp"
#include "shell/shell.hpp"
#include "support/screenshot.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"
#include "kit/focus.hpp"
#include "base/repaint.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::test {
namespace {

std::pair<std::string, std::string> split(const std::string& line) {
    auto sp = line.find(' ');
    if (sp == std::string::npos) return {line, ""};
    return {line.substr(0, sp), line.substr(sp + 1)};
}

const ui::kit::WidgetEntry* find_label(std::string_view label) {
    for (const auto& e : ui::kit::widget_log_so_far())
        if (e.label == label) return &e;
    return nullptr;
}

// What a click by label means: the control of that name, not a title that
// reads the same.
const ui::kit::WidgetEntry* find_control(std::string_view label) {
    for (const auto& e : ui::kit::widget_log_so_far())
        if (e.label == label && e.role != ui::kit::Role::Label) return &e;
    return find_label(label);
}

const ui::kit::WidgetEntry* find_id(std::string_view word) {
    // "role:checkbox": the first widget of that role (one without an id word).
    if (word.starts_with("role:")) {
        for (const auto& e : ui::kit::widget_log_so_far())
            if (ui::kit::role_name(e.role) == word.substr(5)) return &e;
        return nullptr;
    }
    const ui::kit::Id id = ui::kit::id_of(word);
    for (const auto& e : ui::kit::widget_log_so_far())
        if (e.id == id) return &e;
    return nullptr;
}

ImGuiKey key_named(const std::string& name) {
    static const std::pair<const char*, ImGuiKey> keys[] = {
        {"Enter", ImGuiKey_Enter}, {"Tab", ImGuiKey_Tab},           {"Escape", ImGuiKey_Escape},
        {"Backspace", ImGuiKey_Backspace}, {"Delete", ImGuiKey_Delete}, {"Left", ImGuiKey_LeftArrow},
        {"Right", ImGuiKey_RightArrow},    {"Up", ImGuiKey_UpArrow},    {"Down", ImGuiKey_DownArrow},
        {"Home", ImGuiKey_Home},           {"End", ImGuiKey_End},       {"A", ImGuiKey_A},
        {"V", ImGuiKey_V},                 {"C", ImGuiKey_C},
    };
    for (const auto& [n, k] : keys)
        if (name == n) return k;
    return ImGuiKey_None;
}

// A field's value stays out of the log when it is a password.
// Line breaks are written as "\\n", so that an entry stays one line.
std::string one_line(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string entry_line(const ui::kit::WidgetEntry& e) {
    std::ostringstream out;
    out << "rig-w " << ui::kit::role_name(e.role) << '\t' << one_line(e.label) << '\t' << one_line(e.value) << '\t'
        << (e.enabled ? 1 : 0) << '\t' << (e.focused ? 1 : 0) << '\t' << e.rect.Min.x << ',' << e.rect.Min.y << ','
        << e.rect.Max.x << ',' << e.rect.Max.y << '\t' << e.id;
    return out.str();
}

// "add <list> <text>", "toggle <task>", "assign <task> <chat id or nothing>",
// "load-comments <task>".
std::optional<tasks::Act> task_act(const std::string& arg) {
    auto [what, rest] = split(arg);
    auto [id, text] = split(rest);
    const std::int32_t n = std::atoi(id.c_str());
    if (what == "add") return tasks::Act{tasks::Act::AddTask{n, text}};
    if (what == "toggle") return tasks::Act{tasks::Act::Toggle{n}};
    if (what == "assign") return tasks::Act{tasks::Act::Assign{n, text}};
    if (what == "load-comments") return tasks::Act{tasks::Act::LoadComments{n}};
    return std::nullopt;
}

}  // namespace

RigEngine::RigEngine(shell::Shell& shell) : shell_(shell) {
    shell_.before_present = [this] { take_shot(); };
    reader_ = std::thread([this] {
        std::string line;
        while (std::getline(std::cin, line)) {
            {
                std::lock_guard lock(mutex_);
                queued_.push_back(line);
            }
            // The frame step looks first: a count of frames draws none.
            repaint::wake();
        }
    });
    reader_.detach();
}

RigEngine::~RigEngine() { shell_.before_present = nullptr; }

void RigEngine::reply(const std::string& line) {
    std::printf("rig %s %s\n", serial_.c_str(), line.c_str());
    std::fflush(stdout);
}

void RigEngine::take_shot() {
    if (shot_path_.empty()) return;
    int w = 0, h = 0;
    auto px = shell_.read_pixels(w, h);
    std::string error;
    bool ok = write_png(shot_path_, px, w, h, error);
    shot_path_.clear();
    reply(ok ? "ok" : "error " + error);
}

std::string RigEngine::frame_counts() const {
    return "frames " + std::to_string(shell_.turns()) + " " + std::to_string(shell_.frames_run()) + " " +
           std::to_string(shell_.frames_drawn());
}

void RigEngine::frame_step() {
    std::lock_guard lock(mutex_);
    if (current_.empty() && !queued_.empty()) {
        auto [serial, command] = split(queued_.front());
        if (command == "frames") {
            queued_.pop_front();
            serial_ = serial;
            reply(frame_counts());
        }
    }
    if (!queued_.empty()) repaint::request();
}

void RigEngine::after_draw(app::App& app, app::Context& ctx) {
    const std::string screen = ui::screen_name(ui::screen_for(app));
    if (screen != last_screen_) {
        last_screen_ = screen;
        std::printf("rig-screen %s\n", screen.c_str());
        std::fflush(stdout);
    }
    {
        std::lock_guard lock(mutex_);
        // A wait the test gave up on (it sent the next command) ends here.
        if (!current_.empty() && waiting_ && !queued_.empty()) {
            reply("timeout");
            current_.clear();
        }
        if (current_.empty()) {
            if (queued_.empty()) return;
            auto [serial, command] = split(queued_.front());
            queued_.pop_front();
            serial_ = serial;
            current_ = command;
            phase_ = 0;
            started_ = std::chrono::steady_clock::now();
        }
    }
    waiting_ = false;
    if (step(app, ctx)) {
        current_.clear();
        std::lock_guard lock(mutex_);
        if (!queued_.empty()) repaint::request();
    } else {
        ++phase_;
    }
}

// One step of the current command; true when it is done (and answered).
bool RigEngine::step(app::App& app, app::Context& ctx) {
    ImGuiIO& io = ImGui::GetIO();
    auto [verb, arg] = split(current_);
    // Commands that wait for something to be drawn are woken by the frames
    // the state's own events cause; the steps of input commands ask for theirs.
    auto more = [] {
        repaint::request();
        return false;
    };
    if (verb == "click" || verb == "click-id" || verb == "click-at" || verb == "wheel" || verb == "hover") {
        std::string target = arg;
        float notches = 0;
        if (verb == "wheel") {
            auto [n, label] = split(arg);
            notches = std::stof(n);
            target = label;
        }
        if (phase_ == 0) {
            ImVec2 c;
            if (verb == "click-at") {
                auto [x, y] = split(arg);
                c = {std::stof(x), std::stof(y)};
            } else if ((verb == "wheel" || verb == "hover") && target.rfind('@', 0) == 0) {
                // "@x,y": a point rather than a widget (a list of plain labels).
                const auto comma = target.find(',');
                c = {std::stof(target.substr(1, comma - 1)), std::stof(target.substr(comma + 1))};
            } else {
                const auto* e = verb == "click-id" ? find_id(target) : find_control(target);
                if (!e) {
                    reply("error missing " + target);
                    return true;
                }
                c = e->rect.GetCenter();
            }
            // The real pointer moves too, so the window's own view of it
            // agrees (the world's X server is the rig's alone).
            glfwSetCursorPos(shell_.window(), c.x, c.y);
            io.AddMousePosEvent(c.x, c.y);
            return more();
        }
        if (verb == "hover") {  // the pointer there, nothing pressed
            if (phase_ < 3) return more();
        } else if (verb == "wheel") {
            if (phase_ == 1) {
                io.AddMouseWheelEvent(0, notches);
                return more();
            }
        } else if (phase_ == 1) {
            io.AddMouseButtonEvent(0, true);
            return more();
        } else if (phase_ == 2) {
            io.AddMouseButtonEvent(0, false);
            return more();
        }
        if (phase_ < 4) return more();
        reply("ok");
        return true;
    }
    if (verb == "type") {
        if (phase_ == 0) {
            io.AddInputCharactersUTF8(arg.c_str());
            return more();
        }
        if (phase_ < 2) return more();
        reply("ok");
        return true;
    }
    if (verb == "press") {
        auto [name, mods] = split(arg);
        const ImGuiKey key = key_named(name);
        if (key == ImGuiKey_None) {
            reply("error unknown key " + name);
            return true;
        }
        const ImGuiKey mod = mods == "shift" ? ImGuiMod_Shift : mods == "ctrl" ? ImGuiMod_Ctrl : ImGuiKey_None;
        if (phase_ == 0 || phase_ == 1) {
            const bool down = phase_ == 0;
            if (mod != ImGuiKey_None) io.AddKeyEvent(mod, down);
            io.AddKeyEvent(key, down);
            return more();
        }
        if (phase_ < 3) return more();
        reply("ok");
        return true;
    }
    if (verb == "focus") {
        if (phase_ == 0) {
            ui::kit::request_focus(ui::kit::id_of(arg));
            return more();
        }
        if (phase_ < 3) return more();
        reply("ok");
        return true;
    }
    if (verb == "log") {
        for (const auto& e : ui::kit::widget_log_so_far()) std::printf("%s\n", entry_line(e).c_str());
        reply("end");
        return true;
    }
    if (verb == "screen") {
        reply("screen-is " + std::string(ui::screen_name(ui::screen_for(app))));
        return true;
    }
    if (verb == "wait" || verb == "wait-gone") {
        const bool present = find_label(arg) != nullptr;
        waiting_ = true;
        if (present != (verb == "wait")) return false;
        reply("ok");
        return true;
    }
    if (verb == "wait-focus") {
        // An id word, or a field's hint when its id is made of several parts.
        const auto* e = find_id(arg);
        if (!e) e = find_label(arg);
        waiting_ = true;
        if (!e || !e->focused) return false;
        reply("ok");
        return true;
    }
    if (verb == "wait-value") {
        // An id word (or "role:" and a role's name: the first widget of
        // that role), then the text it must hold ("\\n" for a line break).
        auto [word, text] = split(arg);
        const auto* e = find_id(word);
        waiting_ = true;
        if (!e || one_line(e->value) != text) return false;
        reply("ok");
        return true;
    }
    if (verb == "wait-screen") {
        waiting_ = true;
        if (arg != ui::screen_name(ui::screen_for(app))) return false;
        reply("ok");
        return true;
    }
    if (verb == "theme" || verb == "size") {
        if (phase_ == 0) {
            if (verb == "theme") {
                app.choose_theme(ctx, arg);  // as the theme picker does: the state follows its choice
            } else {
                auto [w, h] = split(arg);
                glfwSetWindowSize(shell_.window(), std::stoi(w), std::stoi(h));
            }
            return more();
        }
        if (verb == "size") {
            auto [w, h] = split(arg);
            int fw = 0, fh = 0;
            glfwGetWindowSize(shell_.window(), &fw, &fh);
            if (fw != std::stoi(w) || fh != std::stoi(h) || io.DisplaySize.x != fw) {
                // Bounded by time, not frames: a frame that changes nothing
                // is quick, and a loaded X server may take a while to resize.
                if (std::chrono::steady_clock::now() - started_ > std::chrono::seconds(60)) {
                    reply("error the window stays " + std::to_string(fw) + "x" + std::to_string(fh));
                    return true;
                }
                return more();
            }
        }
        // Sized or coloured layouts settle over a few frames.
        if (phase_ < 6) return more();
        reply("ok");
        return true;
    }
    if (verb == "shot") {
        if (phase_ < 3) return more();
        shot_path_ = arg;  // answered once this frame is rendered
        return true;
    }
    if (verb == "open-settings") {
        if (phase_ == 0) {
            app.open_settings();  // as the account menu does
            return more();
        }
        if (phase_ < 3) return more();
        reply("ok");
        return true;
    }
    if (verb == "confirm-leave") {
        // As a room's options menu asks, so the dialog layer can be tried
        // with one modal over another.
        app.confirm = app::confirm::Leave{arg, 0, false};
        reply("ok");
        return true;
    }
    if (verb == "save-as") {
        // Every later save dialog answers with this path at once.
        platform::use_dialogs(platform::Dialogs{
            {}, [path = arg](const platform::SaveFileRequest&) { return std::optional<std::filesystem::path>(path); }});
        reply("ok");
        return true;
    }
    if (verb == "pick-file") {
        // Every later open dialog answers with this one file at once; the
        // save dialog stays as it was.
        platform::Dialogs now = platform::use_dialogs({});
        now.open = [path = arg](const platform::OpenFileRequest&) {
            return std::optional<std::vector<std::filesystem::path>>(std::vector<std::filesystem::path>{path});
        };
        platform::use_dialogs(std::move(now));
        reply("ok");
        return true;
    }
    if (verb == "notice" || verb == "error-notice") {
        app.notice(ctx, arg, verb == "error-notice");
        reply("ok");
        return true;
    }
    if (verb == "link-opener") {
        notify::set_link_opener(arg);
        reply("ok");
        return true;
    }
    if (verb == "oauth-limit") {  // milliseconds the browser sign-in waits
        app.oauth_wait_limit = std::chrono::milliseconds(std::atol(arg.c_str()));
        reply("ok");
        return true;
    }
    if (verb == "open-room") {
        const std::int32_t id = std::atoi(arg.c_str());
        protocol::RoomInfo room;
        room.id = id;
        for (const auto& r : app.rooms)
            if (r.id == id) room = r;
        app.open_room(room);
        reply("ok");
        return true;
    }
    if (verb == "open-pm") {
        app.open_pm(arg);
        reply("ok");
        return true;
    }
    if (verb == "call") {  // as a conversation's call button does
        app.start_call(arg, ctx);
        reply("ok");
        return true;
    }
    if (verb == "pm") {  // as the composer sends a private message
        auto [to, text] = split(arg);
        using CM = protocol::ClientMessage;
        app.net.ws(CM{CM::PrivateChat{to, text, std::nullopt, std::nullopt}});
        reply("ok");
        return true;
    }
    if (verb == "frames") {
        reply(frame_counts());
        return true;
    }
    if (verb == "partial-check") {  // "on": from now on; else the counts so far
        if (arg == "on") shell_.check_partial_frames(true);
        const auto& c = shell_.partial_check();
        reply(fmt::format("partial {} {} {} {}", c.whole, c.partial, c.differing, c.worst));
        return true;
    }
    if (verb == "task") {  // one action, as a task screen sends it
        auto act = task_act(arg);
        if (!act) {
            reply("error unknown task action " + arg);
            return true;
        }
        tasks::apply(app, app.view.room, {*act});
        reply("ok");
        return true;
    }
    if (verb == "opened") {
        for (auto library : lazy::all())
            if (lazy::name(library) == arg) {
                reply(lazy::is_open(library) ? "yes" : "no");
                return true;
            }
        reply("error unknown library " + arg);
        return true;
    }
    if (verb == "xid") {
        reply("xid " + std::to_string(shell_.x11_window()));
        return true;
    }
    if (verb == "quit") {
        reply("ok");
        shell_.close();
        return true;
    }
    reply("error unknown command " + verb);
    return true;
}

}  // namespace tarnwick::test
