#include "net/rest_task.hpp"

#include "lib/log.hpp"
#include "net/urls.hpp"
#include "protocol/room_records.hpp"

namespace tarnwick::net {

namespace asio = boost::asio;

namespace {

template <class K>
asio::awaitable<void> run(RestTask&, const K&) {
    // Operations arrive here before their own routine is written.
    log::get("net")->warn("this operation is not available yet");
    co_return;
}

asio::awaitable<void> run(RestTask& t, const Rest::Rooms&) {
    std::string url = endpoint(t.base, {"rooms"});
    auto rooms = co_await get_json<std::vector<protocol::RoomInfo>>(*t.client, url, t.token, t.timing.request);
    if (!rooms) co_return emit(t.sink, NetEvent{NetEvent::Error{rooms.error()}});
    emit(t.sink, NetEvent{NetEvent::Rooms{std::move(rooms).value()}});
}

}  // namespace

asio::awaitable<void> run_rest(RestTask task) {
    co_await std::visit([&](const auto& op) { return run(task, op); }, task.op.kind);
}

}  // namespace tarnwick::net
