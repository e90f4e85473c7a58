// CommandInbox: the engine's command channel as something a session task
// awaits. The channel's waker wakes the task's strand; the waker also keeps
// the run time's io_context alive, so a late sender on another thread never
// posts into a destroyed context.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include <memory>
#include <optional>

#include "call_signal/engine_command.hpp"
#include "base/channel.hpp"
#include "net/wakeup.hpp"

namespace tarnwick::call::engine {

// A channel waker that wakes one strand's waiter. It holds the run time's
// io_context, so a late sender never posts into a destroyed one; the members'
// order destroys the wake-up (and its timer) before the context.
struct StrandWaker {
    std::shared_ptr<boost::asio::io_context> io;
    net::Wakeup wake;
    void operator()() const { wake.notify(); }
};

class CommandInbox {
public:
    // Must be built on the strand it is awaited on.
    CommandInbox(Receiver<EngineCommand> commands, net::Strand strand, std::shared_ptr<boost::asio::io_context> io);
    ~CommandInbox();
    CommandInbox(const CommandInbox&) = delete;
    CommandInbox& operator=(const CommandInbox&) = delete;

    // The next command, oldest first; nothing once every sender is gone and
    // nothing is queued.
    boost::asio::awaitable<std::optional<EngineCommand>> next();

private:
    Receiver<EngineCommand> commands_;
    net::Wakeup wake_;
};

}  // namespace tarnwick::call::engine
