// A call session that records every command its engine receives, for tests
// that check what reaches an engine: "start:Caller:c-1:2" (role, call id,
// servers), "Sdp:offer:v=0", "Ice:{...}", "Mute:1", "SocketBack", "Hangup".
// Lines are kept per engine, by role and call id, so that two clients in
// one process keep apart.
// It serves until Hangup, then ends normally or with the failure text given.
// `ScopedSession` puts it in for the engines started while it lives.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "call/engine/session.hpp"

namespace tarnwick::test {

class SessionLog {
public:
    void add(std::string line);
    std::vector<std::string> lines() const;
    // The lines of one engine.
    std::vector<std::string> of(call::Role role, const std::string& call_id) const;
    // Waits until `done(lines())` holds; false after `timeout`.
    bool wait(const std::function<bool(const std::vector<std::string>&)>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Until some line equals `line`.
    bool wait_line(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;  // "<role>:<call id>|<line>"
};

// Events the session sends right after it starts, through call::emit.
struct SessionScript {
    std::vector<call::CallEvent> on_start;
    std::optional<std::string> fail_with;  // the outcome after Hangup
};

call::engine::Session recording_session(std::shared_ptr<SessionLog> log, SessionScript script = {});

class ScopedSession {
public:
    explicit ScopedSession(call::engine::Session session) : old_(call::engine::use_session(std::move(session))) {}
    ~ScopedSession() { call::engine::use_session(std::move(old_)); }
    ScopedSession(const ScopedSession&) = delete;
    ScopedSession& operator=(const ScopedSession&) = delete;

private:
    call::engine::Session old_;
};

// Threads of this process whose name begins with `prefix`.
int threads_named(const std::string& prefix);
// Until exactly `count` such threads run; false after 10 s.
bool wait_threads(const std::string& prefix, int count);

}  // namespace tarnwick::test
