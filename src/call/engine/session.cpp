#include "call/engine/session.hpp"

#include <mutex>
#include <utility>

#include "call/audio/opener.hpp"
#include "call/engine/peer_session.hpp"

namespace tarnwick::call::engine {

namespace {

std::mutex chosen_mutex;
Session& chosen() {
    static Session s = &session;
    return s;
}

}  // namespace

boost::asio::awaitable<SessionOutcome> session(SessionInputs in) {
    co_return co_await peer_session(peer_inputs(std::move(in), audio::current_opener()));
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
