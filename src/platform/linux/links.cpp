/*
 * Spawns a program with the URL as its one argument and returns without waiting for it to end. A
 * failure to spawn is returned to the caller; a bad end is reported later through ended_badly, on
 * the detached thread that waits for the child.
 */
#include "platform/links.hpp"

#include "base/thread_name.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace tarnwick::platform {

std::optional<std::string> start_opener(const std::string& program, const std::string& url,
                                        std::function<void(std::string)> ended_badly) {
    posix_spawn_file_actions_t actions;
    if (int e = posix_spawn_file_actions_init(&actions)) return std::strerror(e);
    // The browser it may start must not inherit our sockets and files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // argv takes writable strings, so both texts are copied.
    std::string prog = program, arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = -1;
    // The program is looked up in PATH. The error number is the return value itself, not errno.
    int e = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0) return std::strerror(e);
    try {
        std::thread([pid, program, ended_badly = std::move(ended_badly)] {
            name_this_thread("tarnwick-open");
            // If waitpid fails with something other than EINTR, this stays 0, which reads as a
            // normal exit and reports nothing.
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (!ended_badly) return;
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                ended_badly(program + " ended with status " + std::to_string(WEXITSTATUS(status)));
            else if (WIFSIGNALED(status))
                ended_badly(program + " was ended by signal " + std::to_string(WTERMSIG(status)));
        }).detach();
    } catch (const std::system_error&) {
        // Without a reaper the child stays a zombie until we exit; still opened.
    }
    return std::nullopt;
}

}  // namespace tarnwick::platform
