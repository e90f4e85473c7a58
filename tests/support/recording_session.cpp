/*
 * Stands in for a call session by writing down the commands it receives instead of carrying media.
 * recording_session() makes a factory whose coroutine logs a start line, emits the scripted
 * events, then logs each command until a hangup or the end of the inbox. Lines have the form
 * "role:call|text" and go to a shared SessionLog, where tests read them or wait for them from
 * another thread. Two further helpers count the process's threads by name.
 */
#include "support/recording_session.hpp"

#include <boost/asio/this_coro.hpp>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "call/engine/command_inbox.hpp"

namespace tarnwick::test {

using call::engine::EngineCommand;

void SessionLog::add(std::string line) {
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    // Notified after the lock is released, so a woken waiter need not block on the mutex again.
    changed_.notify_all();
}

std::vector<std::string> SessionLog::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// Gives one session's lines without their prefix: for role text R and call c1, "R:c1|Mute:1"
// yields "Mute:1", while lines of "R:c2" are left out.
std::vector<std::string> SessionLog::of(call::Role role, const std::string& call_id) const {
    std::vector<std::string> out;
    const std::string key = std::string(call::role_text(role)) + ":" + call_id;
    for (const auto& l : lines()) {
        auto bar = l.find('|');
        if (l.substr(0, bar) == key) out.push_back(l.substr(bar + 1));
    }
    return out;
}

bool SessionLog::wait(const std::function<bool(const std::vector<std::string>&)>& done,
                      std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // `done` runs with the mutex held, so it must not call lines(), of() or add() on this log. It
    // is tested before waiting too, so lines already logged count.
    return changed_.wait_for(lock, timeout, [&] { return done(lines_); });
}

bool SessionLog::wait_line(const std::string& line, std::chrono::milliseconds timeout) const {
    return wait(
        [&](const std::vector<std::string>& lines) {
            // Compares only the text after the bar, so a line from any role or call matches.
            for (const auto& l : lines)
                if (l.substr(l.find('|') + 1) == line) return true;
            return false;
        },
        timeout);
}

namespace {

std::string describe(const EngineCommand& c) {
    if (auto* x = std::get_if<EngineCommand::Sdp>(&c.kind)) return "Sdp:" + x->kind + ":" + x->sdp;
    if (auto* x = std::get_if<EngineCommand::Ice>(&c.kind)) return "Ice:" + x->candidate.dump();
    if (auto* x = std::get_if<EngineCommand::Mute>(&c.kind)) return fmt::format("Mute:{}", x->muted ? 1 : 0);
    if (std::holds_alternative<EngineCommand::SocketBack>(c.kind)) return "SocketBack";
    // Every kind not named above ends up here, and recorded() stops on this text.
    return "Hangup";
}

// The parameters are taken by value because the coroutine keeps running after its caller has
// returned; references could dangle.
boost::asio::awaitable<call::engine::SessionOutcome> recorded(call::engine::SessionInputs in,
                                                              std::shared_ptr<SessionLog> log, SessionScript script) {
    auto executor = co_await boost::asio::this_coro::executor;
    net::Strand strand(executor);
    call::engine::CommandInbox inbox(std::move(in.commands), strand, in.io);
    std::string id = fmt::format("{}:{}", call::role_text(in.role), in.call_id);
    // With two ICE servers, role text R and call c1, the text after the bar is "start:R:c1:2".
    log->add(fmt::format("{}|start:{}:{}:{}", id, call::role_text(in.role), in.call_id, in.ice_servers.size()));
    // Emitted after the start line is logged and before any command is read.
    for (auto& event : script.on_start) call::emit(in.events, in.repaint, event);
    for (;;) {
        auto command = co_await inbox.next();
        // An empty result means no more commands will come, so the session ends without a Hangup
        // line.
        if (!command) break;
        std::string line = describe(*command);
        log->add(id + "|" + line);
        if (line == "Hangup") break;
    }
    // Both ways out of the loop return the scripted outcome.
    co_return script.fail_with;
}

}  // namespace

call::engine::Session recording_session(std::shared_ptr<SessionLog> log, SessionScript script) {
    // Each call passes on its own copy of the script but the same log, so several sessions can
    // record side by side.
    return [log, script](call::engine::SessionInputs in) { return recorded(std::move(in), log, script); };
}

int threads_named(const std::string& prefix) {
    int n = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // The kernel keeps at most 15 characters of a thread's name, so a longer prefix matches
        // nothing.
        if (name.rfind(prefix, 0) == 0) ++n;
    }
    return n;
}

// Waits for exactly `count` threads, up to ten seconds, which also serves to see them gone with a
// count of 0.
bool wait_threads(const std::string& prefix, int count) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (threads_named(prefix) != count && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    // Counted afresh, so the result reflects the threads present now, not whether the deadline
    // passed.
    return threads_named(prefix) == count;
}

}  // namespace tarnwick::test
