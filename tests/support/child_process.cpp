/*
 * Starts a program with its stdout on a pipe and gathers the output into whole lines. wait_line()
 * and next_line() search lines_ and call read_some() for more until a line fits, the limit passes
 * or the output ends. Nothing is read between those calls, so a child that fills the pipe stands
 * still until the test waits for a line. wait_exit() and terminate() share pid_, which becomes -1
 * once the child is reaped, so that no signal goes to a number the system may have given away
 * again.
 */
#include "support/child_process.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace tarnwick::test {

std::map<std::string, std::string> this_environment() {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        // Split at the first '=' only: "A=b=c" gives the key "A" and the value "b=c".
        const auto eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    return env;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env, bool with_stdin) {
    int fds[2];
    // On an early return pid_ stays -1, which started() reports as false.
    if (pipe(fds) != 0) return;
    int ins[2] = {-1, -1};
    if (with_stdin && pipe(ins) != 0) return;
    // A child that died must fail write_line(), not end the test program.
    if (with_stdin) signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> argv_s{program};
    // The strings are complete before any pointer to them is taken, since a growing vector would
    // move them. The environment below is built the same way.
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_s;
    for (const auto& [k, v] : env) env_s.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Carried out in the child in this order: the pipe end is first copied onto stdout, then the
    // originals are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    if (with_stdin) {
        posix_spawn_file_actions_adddup2(&actions, ins[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, ins[0]);
        posix_spawn_file_actions_addclose(&actions, ins[1]);
    }
    pid_t pid = -1;
    // The program is taken as a path; PATH is not searched.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The child must hold the only write end, or the read would never report the end of output
    // after it exits.
    close(fds[1]);
    out_ = fds[0];
    if (with_stdin) {
        close(ins[0]);
        in_ = ins[1];
    }
}

ChildProcess::~ChildProcess() {
    // Closed first, so a child that reads its stdin sees the end of it before the signal comes.
    if (in_ >= 0) close(in_);
    terminate();
    if (out_ >= 0) close(out_);
}

bool ChildProcess::read_some(std::chrono::milliseconds limit) {
    pollfd p{out_, POLLIN, 0};
    // A timeout leaves eof_ alone, so the callers can tell "nothing yet" from "no more".
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
    char buf[4096];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    pending_.append(buf, static_cast<std::size_t>(n));
    // "ab\ncd" gives the line "ab" and keeps "cd" until its newline arrives. Text without a final
    // newline never becomes a line.
    for (auto nl = pending_.find('\n'); nl != std::string::npos; nl = pending_.find('\n')) {
        lines_.push_back(pending_.substr(0, nl));
        pending_.erase(0, nl + 1);
    }
    return true;
}

bool ChildProcess::wait_line(const std::string& prefix, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Starts at the first line every time, so a line that matched before matches again;
        // next_line() is the one for successive matches.
        for (const auto& line : lines_)
            if (line.rfind(prefix, 0) == 0) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_ < 0 || eof_) return false;
        read_some(left);
    }
}

std::optional<std::string> ChildProcess::next_line(const std::string& prefix, std::size_t& from,
                                                  std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // With lines "x", "go 1", "go 2", prefix "go" and `from` 0, this returns "go 1" and leaves
        // `from` at 2. Without a match `from` rests at the end, so no line is tested twice.
        for (; from < lines_.size(); ++from)
            if (lines_[from].rfind(prefix, 0) == 0) return lines_[from++];
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_ < 0 || eof_) return std::nullopt;
        read_some(left);
    }
}

bool ChildProcess::write_line(const std::string& line) {
    if (in_ < 0) return false;
    std::string all = line + "\n";
    std::size_t done = 0;
    // A pipe may take only part of the text, so the rest is sent in further rounds.
    while (done < all.size()) {
        ssize_t n = ::write(in_, all.data() + done, all.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds limit) {
    // A child can be reaped only once, so its status is kept for later calls.
    if (status_) return status_;
    if (pid_ <= 0) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            if (WIFEXITED(st)) status_ = WEXITSTATUS(st);
            else status_ = 128 + WTERMSIG(st);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ChildProcess::terminate() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!wait_exit(std::chrono::seconds(5))) {
        kill(pid_, SIGKILL);
        // SIGKILL cannot be ignored, so this wait needs no limit. status_ stays empty on this
        // path.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

}  // namespace tarnwick::test
