// The main thread's handle on the network client (Net), the command sender
// that every thread may copy (SENDER holds one for the call threads), the
// event sink through which every producer hands an event over (emit), and
// the session clock that keeps events of an ended session from arriving.
// Nothing here waits on the network.
#pragma once
#include "base/channel.hpp"
#include "net/commands.hpp"
#include "net/events.hpp"
#include "net/timing.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarnwick::net {

// Which session a piece of work belongs to. A sign-out ends the current
// session at once (when the command is sent); a sign-in that succeeds starts
// a new one, unless a sign-out came after it was asked for. Events carry the
// session they were made for; only those of the current one are delivered.
class SessionClock {
public:
    std::uint64_t current() const;
    std::uint64_t end();                         // a sign-out: a fresh session
    std::uint64_t renew(std::uint64_t asked_in);  // a sign-in asked for in `asked_in` succeeded

private:
    mutable std::mutex mutex_;
    std::uint64_t current_ = 1;
    std::uint64_t issued_ = 1;
};

struct QueuedCommand {
    std::uint64_t session = 0;  // the session current when it was sent
    NetCommand command;
};
struct QueuedEvent {
    std::uint64_t session = 0;
    NetEvent event;
};

// A copyable sending end of the command channel, usable from any thread.
class CommandSender {
public:
    CommandSender() = default;
    CommandSender(Sender<QueuedCommand> tx, std::shared_ptr<SessionClock> clock, std::function<void()> last_gone);
    // Queues the command; dropped quietly when the actor is gone.
    void send(NetCommand command) const;
    explicit operator bool() const { return link_ != nullptr; }

private:
    struct Link;
    std::shared_ptr<Link> link_;
};

// The set-once, process-wide copy of the first command sender.
class SenderSlot {
public:
    void fill(const CommandSender& sender);  // a later call changes nothing
    bool send(NetCommand command) const;     // false while empty
    bool filled() const;

private:
    mutable std::mutex mutex_;
    std::optional<CommandSender> sender_;
};
extern SenderSlot SENDER;

// Where events go: the event channel, the window's repaint request, and the
// session the producer works for.
struct EventSink {
    Sender<QueuedEvent> tx;
    std::function<void()> repaint;
    std::shared_ptr<SessionClock> clock;
    std::uint64_t session = 0;
    // For news that changes nothing on screen by itself: runs the frame
    // step without drawing (empty: `repaint`).
    std::function<void()> wake;

    EventSink for_session(std::uint64_t s) const;
    // Whether the session it works for is still the current one.
    bool is_current() const;
};

// The only way events leave the network thread: sends the event and asks
// for a repaint; an event of an ended session, or one for a closed channel,
// is dropped and asks for nothing.
void emit(const EventSink& sink, NetEvent event);

// The run time behind a started Net; stopping it ends every network task.
struct NetRuntime;

struct Net {
    Receiver<QueuedEvent> events;
    CommandSender commands;
    std::shared_ptr<SessionClock> clock;
    // Declared last so it goes first: the network threads stop and are
    // joined before the rest of the handle, and before static destructors
    // (OpenSSL's among them) run at exit.
    std::shared_ptr<NetRuntime> runtime;

    // Starts the thread "tarnwick-net". `repaint` may be called from any thread.
    // `wake` runs the frame step without drawing, for the keep-alive's
    // answer (empty: `repaint` serves for both).
    static Net start(std::function<void()> repaint, Timing timing = {}, std::function<void()> wake = {});

    void send(NetCommand command) const { commands.send(std::move(command)); }
    void rest(Rest op) const { send(NetCommand{NetCommand::Rest{std::move(op)}}); }
    void ws(protocol::ClientMessage message) const { send(NetCommand{NetCommand::Ws{std::move(message)}}); }
    // Every event queued now, oldest first, without waiting.
    std::vector<NetEvent> poll();
};

}  // namespace tarnwick::net
