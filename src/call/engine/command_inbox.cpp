/*
 * Turns the command channel into an awaitable queue: next takes a queued command or sleeps until
 * the channel's waker notifies the strand, then looks again.
 */
#include "call/engine/command_inbox.hpp"

#include <utility>

namespace tarnwick::call::engine {

CommandInbox::CommandInbox(Receiver<EngineCommand> commands, net::Strand strand,
                           std::shared_ptr<boost::asio::io_context> io)
    : commands_(std::move(commands)), wake_(std::move(strand)) {
    commands_.set_waker(StrandWaker{std::move(io), wake_});
}

// Takes the waker out before the members go, so the channel no longer calls into this inbox's
// wake-up.
CommandInbox::~CommandInbox() { commands_.set_waker({}); }

boost::asio::awaitable<std::optional<EngineCommand>> CommandInbox::next() {
    for (;;) {
        auto command = commands_.try_recv();
        if (command) co_return command;
        if (commands_.senders_gone()) {
            // A last command may have landed between the two looks.
            auto last = commands_.try_recv();
            co_return last;
        }
        co_await wake_.wait();
    }
}

}  // namespace tarnwick::call::engine
