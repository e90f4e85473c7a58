/*
 * Runs a dbus-daemon for this process and publishes its address. The first call of
 * private_session_bus writes a configuration into a new temporary folder, spawns the daemon with
 * its standard output on a pipe, reads the address from there and puts it in the environment. The
 * daemon's pid and the folder are kept in globals so that the exit handler can stop the one and
 * then delete the other.
 */
#include "support/session_bus.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace tarnwick::test {
namespace {

pid_t g_daemon = -1;
std::filesystem::path g_dir;

// Waits for the daemon to end before deleting the folder its socket is in. The check on the pid
// matters: kill with -1 would signal every process this user may signal.
void stop_daemon() {
    if (g_daemon > 0) {
        ::kill(g_daemon, SIGTERM);
        ::waitpid(g_daemon, nullptr, 0);
        g_daemon = -1;
    }
    std::error_code ec;
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

SessionBus start() {
    // A writable array, since mkdtemp puts the chosen name over the X's.
    char tmpl[] = "/tmp/tarnwick-bus-XXXXXX";
    if (!::mkdtemp(tmpl)) return {"", std::string("mkdtemp: ") + std::strerror(errno)};
    g_dir = tmpl;
    auto config = g_dir / "session.conf";
    // With unix:dir the daemon picks the socket's name itself, so the address has to be read back
    // from it. The temporary stream closes at the end of this statement, so the file is complete
    // before the daemon starts.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir="
                          << g_dir.string()
                          << "</listen><auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    int out[2];
    if (::pipe(out) != 0) return {"", std::string("pipe: ") + std::strerror(errno)};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string conf_arg = "--config-file=" + config.string();
    char prog[] = "dbus-daemon";
    char nofork[] = "--nofork";
    char print[] = "--print-address";
    char* argv[] = {prog, conf_arg.data(), nofork, print, nullptr};
    int e = posix_spawnp(&g_daemon, prog, &fa, nullptr, argv, environ);
    // The parent's write end is closed next; otherwise the read loop would see no end of file if
    // the daemon died early.
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    // posix_spawnp returns the error number instead of setting errno.
    if (e != 0) {
        ::close(out[0]);
        g_daemon = -1;
        return {"", std::string("dbus-daemon: ") + std::strerror(e)};
    }
    // Registered before the address is read, so a daemon that prints nothing is still stopped at
    // exit.
    std::atexit(stop_daemon);
    std::string line;
    char c;
    // The 5 s limit applies to each byte, not to the whole line.
    pollfd p{out[0], POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(out[0]);
    if (line.empty()) return {"", "dbus-daemon printed no address"};
    ::setenv("DBUS_SESSION_BUS_ADDRESS", line.c_str(), 1);
    return {line, ""};
}

}  // namespace

// The static is initialised once, even with several threads calling. A failed start is kept too:
// later callers get the same error and no second attempt.
const SessionBus& private_session_bus() {
    static const SessionBus bus = start();
    return bus;
}

}  // namespace tarnwick::test
