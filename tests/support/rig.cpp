/*
 * Drives real client processes over pipes and prepares the world they run in. A numbered command
 * line goes to a client's stdin, and the reply carrying the same number is searched for in its
 * output, from a read position that all commands share. Widget queries build on that: each asks
 * for a fresh log and picks from it. A world needs its X server and then its service before a
 * client can start, and it remembers clients by name so that a second start finds the same files
 * and port.
 */
#include "support/rig.hpp"

#include <algorithm>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "config/config.hpp"
#include "seed.hpp"
#include "support/private_display.hpp"
#include "support/screenshot.hpp"
#include "kit/id.hpp"

namespace tarnwick::test {
namespace {

using namespace std::chrono_literals;

// Empty fields between separators are kept, so a widget without a value still has its other
// columns in place. A trailing empty field is dropped, and an empty line gives no fields.
std::vector<std::string> fields(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(line);
    while (std::getline(in, cur, sep)) out.push_back(cur);
    return out;
}

}  // namespace

std::uint16_t free_port() {
    // Below the range the system hands out for port 0 (32768 and up), which
    // every local service and outgoing connection of the other tests running
    // beside this one draws from; each process starts at its own place.
    constexpr int k_first = 20000, k_count = 12000;
    // Static, so a second call moves on from the port just given even if nobody has bound it yet.
    // Process 1000 starts at 131000 % 12000 = 11000, which is port 31000.
    static int next = static_cast<int>(getpid()) * 131 % k_count;
    for (int tries = 0; tries < k_count; ++tries) {
        const auto port = static_cast<std::uint16_t>(k_first + next);
        next = (next + 1) % k_count;
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        // The bind is only a probe: the socket is closed at once, so the port is not reserved for
        // the caller.
        const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (free) return port;
    }
    // Zero means that no port in the whole range could be bound.
    return 0;
}

RigClient::RigClient(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env)
    : process_(program, args, env, /*with_stdin=*/true) {}

// The serial ties an answer to its command: the seventh waits for "rig 7 ", so a late answer to
// the sixth, given up at its limit, is not taken for it. A failed write and a timeout both give
// "".
std::string RigClient::command(const std::string& line, std::chrono::milliseconds limit) {
    const std::string serial = std::to_string(++serial_);
    if (!process_.write_line(serial + " " + line)) return "";
    const std::string prefix = "rig " + serial + " ";
    auto answer = process_.next_line(prefix, read_, limit);
    return answer ? answer->substr(prefix.size()) : "";
}

bool RigClient::shot(const std::string& name) { return ok("shot " + screenshot_dir() + "/" + name + ".png"); }

std::vector<RigWidget> RigClient::log() {
    std::vector<RigWidget> out;
    // Taken before the command moves the read position: the client prints its "rig-w" lines ahead
    // of the closing "end", so the entries lie between the two positions.
    const std::size_t start = read_;
    if (command("log") != "end") return out;
    const auto& lines = process_.lines();
    for (std::size_t i = start; i < read_ && i < lines.size(); ++i) {
        if (lines[i].rfind("rig-w ", 0) != 0) continue;
        auto f = fields(lines[i].substr(6), '\t');
        // Role, label, value, enabled, focused, rectangle and id, in the order the client's
        // entry_line prints them.
        if (f.size() < 7) continue;
        RigWidget w;
        w.role = f[0];
        w.label = f[1];
        w.value = f[2];
        w.enabled = f[3] == "1";
        w.focused = f[4] == "1";
        auto r = fields(f[5], ',');
        if (r.size() == 4) {
            w.x0 = std::stof(r[0]);
            w.y0 = std::stof(r[1]);
            w.x1 = std::stof(r[2]);
            w.y1 = std::stof(r[3]);
        }
        w.id = static_cast<unsigned>(std::stoul(f[6]));
        out.push_back(std::move(w));
    }
    return out;
}

// Nothing is also the result when the log itself could not be had, since that reads as an empty
// list.
std::optional<RigWidget> RigClient::widget(const std::string& label) {
    for (auto& w : log())
        if (w.label == label) return w;
    return std::nullopt;
}

std::optional<RigWidget> RigClient::control(const std::string& label) {
    for (auto& w : log())
        if (w.label == label && w.role != "label") return w;
    return std::nullopt;
}

std::optional<RigWidget> RigClient::settled(const std::string& label) {
    const auto pick = [&](const std::vector<RigWidget>& all) -> std::optional<RigWidget> {
        // The first plain label is only remembered, because a control with the same text may come
        // later in the log and wins.
        const RigWidget* plain = nullptr;
        for (const auto& w : all)
            if (w.label == label) {
                if (w.role != "label") return w;
                if (!plain) plain = &w;
            }
        return plain ? std::optional<RigWidget>(*plain) : std::nullopt;
    };
    std::optional<RigWidget> last = pick(log());
    const auto end = std::chrono::steady_clock::now() + patient(std::chrono::seconds(10));
    while (std::chrono::steady_clock::now() < end) {
        auto now = pick(log());
        // The comparison is exact, and both sightings must be consecutive: a log without the
        // widget resets `last`. With x0 at 40, 52, 60, 60 in successive logs and the other edges
        // still, the fourth one is returned.
        if (now && last && now->x0 == last->x0 && now->y0 == last->y0 && now->x1 == last->x1 && now->y1 == last->y1)
            return now;
        last = now;
    }
    return std::nullopt;
}

std::optional<RigWidget> RigClient::widget_id(const std::string& word) {
    for (auto& w : log())
        if (w.id == ui::kit::id_of(word)) return w;
    return std::nullopt;
}

bool RigClient::click_role(const std::string& role) {
    // The click goes to the centre of the rectangle as logged, so the widget should not be moving.
    for (auto& w : log())
        if (w.role == role) return click_at(w);
    return false;
}

// Zero stands for no usable answer.
unsigned long RigClient::xid() {
    std::string answer = command("xid");
    if (answer.rfind("xid ", 0) != 0) return 0;
    return std::stoul(answer.substr(4));
}

std::optional<int> RigClient::quit() {
    // The answer is not checked: the exit status, awaited next, tells whether the client really
    // closed.
    command("quit", 10s);
    return process_.wait_exit(20s);
}

// Stops at the first failure with `error` set; `service` stays null when the display or the seed
// fails, so check `error` before using it.
RigWorld::RigWorld(const std::string& seed_json, const std::string& screen) {
    display = start_private_display(xserver_, screen, error);
    if (display.empty()) return;
    auto model = local_service::model_from_seed_text(seed_json, 1000);
    if (!model) {
        error = model.error;
        return;
    }
    service = std::make_unique<local_service::Service>(std::move(*model));
    if (!service->start(0)) error = "the local service did not start";
}

std::map<std::string, std::string> RigWorld::env(const std::string& name) const {
    const auto home = dir.path / name;
    std::map<std::string, std::string> e{
        {"HOME", (home / "home").string()},
        {"XDG_CONFIG_HOME", (home / "config").string()},
        {"XDG_DATA_HOME", (home / "data").string()},
        {"XDG_CACHE_HOME", (home / "cache").string()},
        {"XDG_RUNTIME_DIR", home.string()},
        {"TARNWICK_LOG", "info"},
        // No session bus: the desktop services answer "none" at once.
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-bus").string()},
    };
    e["DISPLAY"] = display;
    // Of the test's own environment only these are copied, and only where set.
    for (const char* var : {"PATH", "LIBGL_ALWAYS_SOFTWARE", "LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* v = std::getenv(var)) e[var] = v;
    return e;
}

std::unique_ptr<RigClient> RigWorld::client(const std::string& name, const std::string& size,
                                            const std::map<std::string, std::string>& extra) {
    const auto home = dir.path / name;
    const auto settings = home / "config" / "tarnwick" / "config.json";
    // Settings are written on the first start only, so a restart keeps whatever the client has
    // saved since, and a later change to `base_urls` has no effect on that name.
    if (!ports_.contains(name)) {
        ports_[name] = free_port();
        config::Config c = config::Config::default_config();
        auto other = base_urls.find(name);
        c.base_url = other != base_urls.end() ? other->second : service->base_url();
        if (config::save_to(c, settings)) return nullptr;
    }
    std::vector<std::string> args{"--instance-port", std::to_string(ports_[name]), "--keychain",
                                  (home / "keychain").string(), "--size", size};
    auto environment = env(name);
    // Assigned last, so an extra variable replaces a standard one of the same name.
    for (const auto& [key, value] : extra) environment[key] = value;
    return std::make_unique<RigClient>(TARNWICK_RIG_CLIENT, args, environment);
}

std::unique_ptr<RigClient> RigWorld::signed_in(const std::string& name, const std::string& login,
                                               const std::string& password, const std::string& size) {
    auto c = client(name, size);
    if (!c || !c->process().started()) {
        ADD_FAILURE() << name << ": the client did not start";
        return nullptr;
    }
    // The screen must be up before the fields are clicked, because a click on a widget not yet
    // drawn is answered with an error at once instead of waiting. These checks do not stop the
    // function: a failed sign-in still returns the running client.
    EXPECT_TRUE(c->wait_screen("sign-in")) << name;
    EXPECT_TRUE(c->sign_in(login, password)) << name;
    EXPECT_TRUE(c->wait_screen("home")) << name;
    return c;
}

}  // namespace tarnwick::test
