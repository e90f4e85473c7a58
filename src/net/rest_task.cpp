#include "net/rest_task.hpp"

#include "net/rest_families.hpp"

namespace tarnwick::net {

namespace asio = boost::asio;

asio::awaitable<void> run_rest(RestTask task) {
    // Every operation has its own routine; a missing one does not compile.
    co_await std::visit([&](const auto& op) { return run_op(task, op); }, task.op.kind);
}

}  // namespace tarnwick::net
