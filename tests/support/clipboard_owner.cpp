/*
 * Starts the running test program a second time with a filter and reads its stdout until "ready"
 * appears, so the test goes on only when the other process has reached that point or its output
 * has ended. The destructor ends that process and reaps it. If the start fails, pid stays -1 and
 * there is nothing to end.
 */
#include "support/clipboard_owner.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace tarnwick::test {

ClipboardOwner::ClipboardOwner(const std::string& filter, const std::map<std::string, std::string>& env) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> own;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        // Variables that `env` sets are left out here, as the child would otherwise get two
        // entries for one key.
        if (!env.contains(key)) own.push_back(entry);
    }
    for (const auto& [key, value] : env) own.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (auto& e : own) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter_arg = "--gtest_filter=" + filter;
    char* argv[] = {self.data(), filter_arg.data(), nullptr};
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With this copy open, the read below would wait forever on a child that ended without saying
    // "ready".
    close(out[1]);
    // Wait for its "ready" (gtest prints its own lines first).
    std::string seen;
    char c;
    while (pid > 0 && seen.find("ready\n") == std::string::npos && read(out[0], &c, 1) == 1) seen += c;
    close(out[0]);
}

ClipboardOwner::~ClipboardOwner() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        // Waits until the process is gone, so the next test does not meet it and no zombie is
        // left.
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace tarnwick::test
