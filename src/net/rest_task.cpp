#include "net/rest_task.hpp"

#include "lib/log.hpp"
#include "net/urls.hpp"
#include "net/rest_families.hpp"

namespace tarnwick::net {

namespace asio = boost::asio;

namespace {

template <class K>
asio::awaitable<void> run(RestTask&, const K&) {
    // Operations arrive here before their own routine is written.
    log::get("net")->warn("this operation is not available yet");
    co_return;
}

// Every operation that has its own routine.
template <class K>
    requires requires(RestTask& t, const K& k) { run_op(t, k); }
asio::awaitable<void> run(RestTask& t, const K& op) {
    co_await run_op(t, op);
}

}  // namespace

asio::awaitable<void> run_rest(RestTask task) {
    co_await std::visit([&](const auto& op) { return run(task, op); }, task.op.kind);
}

}  // namespace tarnwick::net
