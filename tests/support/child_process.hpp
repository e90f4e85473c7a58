// A program started by a test as a real process: its own environment, its
// stdout read line by line with a time limit, its exit status. The child is
// killed when the object goes.
#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tarnwick::test {

// This process's environment, for a child that changes a few of its variables.
std::map<std::string, std::string> this_environment();

class ChildProcess {
public:
    // `env` replaces the whole environment; stdout comes back through a pipe,
    // stderr goes to the test's own; with `with_stdin` the child reads what
    // write_line() sends.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, bool with_stdin = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // True once any line read so far starts with `prefix`, reading more while
    // none does; false at the time limit or the end of output.
    bool wait_line(const std::string& prefix, std::chrono::milliseconds limit);
    const std::vector<std::string>& lines() const { return lines_; }
    // The first line at index `from` or later that starts with `prefix`,
    // reading more while there is none; `from` moves past it.
    std::optional<std::string> next_line(const std::string& prefix, std::size_t& from, std::chrono::milliseconds limit);
    // One line to the child's stdin; false when it cannot take it.
    bool write_line(const std::string& line);
    // The exit status, or nothing when still running at the limit (or killed).
    std::optional<int> wait_exit(std::chrono::milliseconds limit);
    void terminate();

private:
    bool read_some(std::chrono::milliseconds limit);

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    bool eof_ = false;
    std::optional<int> status_;
};

}  // namespace tarnwick::test
