#include "call/engine/session.hpp"

#include <boost/asio/this_coro.hpp>

#include <mutex>
#include <utility>

#include "call/engine/command_inbox.hpp"

namespace tarnwick::call::engine {

namespace {

std::mutex chosen_mutex;
Session& chosen() {
    static Session s = &session;
    return s;
}

}  // namespace

boost::asio::awaitable<SessionOutcome> session(SessionInputs in) {
    auto executor = co_await boost::asio::this_coro::executor;
    net::Strand strand(executor);
    CommandInbox inbox(std::move(in.commands), strand, in.io);
    for (;;) {
        auto command = co_await inbox.next();
        if (!command || std::holds_alternative<EngineCommand::Hangup>(command->kind)) break;
    }
    co_return std::nullopt;
}

Session use_session(Session next) {
    std::lock_guard lock(chosen_mutex);
    return std::exchange(chosen(), std::move(next));
}

Session current_session() {
    std::lock_guard lock(chosen_mutex);
    return chosen();
}

}  // namespace tarnwick::call::engine
