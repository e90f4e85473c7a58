// Rooms, members, pins, history search, creating, inviting, leaving,
// renaming, clearing, and pages of older history.
#include "base/log.hpp"
#include "net/reply_records.hpp"
#include "net/rest_families.hpp"
#include "net/rest_steps.hpp"
#include "net/urls.hpp"
#include "protocol/room_records.hpp"

namespace tarnwick::net {

namespace {

using nlohmann::json;
using protocol::ChatEntry;
using protocol::RoomInfo;

// Fills in the client, token and time limit that the reads in this file share. The url is taken by
// reference, so callers keep it in a local that lives across the co_await.
template <class T>
boost::asio::awaitable<Result<T>> get(RestTask& t, const std::string& url) {
    return get_json<T>(*t.client, url, t.token, t.timing.request);
}

// The room list after a change; a failing reload keeps the old list.
Step reload_rooms(RestTask& t) {
    std::string url = endpoint(t.base, {"rooms"});
    auto rooms = co_await get<std::vector<RoomInfo>>(t, url);
    // Unlike the Rooms operation, a failure here sends no Error, because the change itself has
    // already succeeded.
    if (rooms) report(t, NetEvent::Rooms{std::move(rooms).value()});
}

// Used for rooms and private conversations alike, so both page by the same two values; only the
// path in front differs.
std::string history_url(std::string url, const std::string& before, const std::string& before_ts) {
    return with_query(std::move(url), {{"before", before}, {"before_ts", before_ts}});
}

}  // namespace

Step run_op(RestTask& t, const Rest::Rooms&) {
    std::string url = endpoint(t.base, {"rooms"});
    auto rooms = co_await get<std::vector<RoomInfo>>(t, url);
    // Here the list is what was asked for, so a failure must be reported.
    if (!rooms) co_return report(t, NetEvent::Error{rooms.error()});
    report(t, NetEvent::Rooms{std::move(rooms).value()});
}

Step run_op(RestTask& t, const Rest::RoomMembers& op) {
    std::string url = endpoint(t.base, {"rooms", op.room_id, "members"});
    auto members = co_await get<std::vector<protocol::MemberInfo>>(t, url);
    if (!members) co_return report(t, NetEvent::Error{members.error()});
    // The reply is a bare list of members, so the room id has to come from the operation.
    report(t, NetEvent::RoomMembers{op.room_id, std::move(members).value()});
}

Step run_op(RestTask& t, const Rest::RoomPins& op) {
    std::string url = endpoint(t.base, {"rooms", op.room_id, "pins"});
    auto pins = co_await get<std::vector<ChatEntry>>(t, url);
    if (!pins) co_return report(t, NetEvent::Error{pins.error()});
    report(t, NetEvent::RoomPins{op.room_id, std::move(pins).value()});
}

Step run_op(RestTask& t, const Rest::HistorySearch& op) {
    std::string url = with_query(endpoint(t.base, {"rooms", op.room_id, "history-search"}), {{"q", op.q}});
    auto hits = co_await get<std::vector<ChatEntry>>(t, url);
    if (!hits) co_return report(t, NetEvent::Error{hits.error()});
    // The search text goes back with the hits, so results of an earlier search can be told from
    // those of the current one.
    report(t, NetEvent::HistorySearch{op.room_id, op.q, std::move(hits).value()});
}

Step run_op(RestTask& t, const Rest::CreateRoom& op) {
    // The password key is present even for a room without one, with null as its value.
    json body{{"is_private", op.is_private},
              {"max_capacity", op.max_capacity},
              {"name", op.name},
              {"password", op.password ? json(*op.password) : json(nullptr)}};
    http::Request request = json_request("POST", endpoint(t.base, {"create-room"}), t.token, body, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto created = json_of<rest::Created>(outcome);
    // Failure has its own event here instead of the general Error, and it ends the step before any
    // notice or reload.
    if (!created) co_return report(t, NetEvent::RoomCreateFailed{say(created.error(), "Failed to create room.")});
    // The order is Notice, then Rooms if the reload worked, then RoomCreated. RoomCreated follows
    // a failed reload too, so its id may not be in the list the receiver holds.
    report(t, NetEvent::Notice{"Created " + op.name + "."});
    co_await reload_rooms(t);
    // After the reload, so the new room can be opened in the list just received.
    report(t, NetEvent::RoomCreated{created->id});
}

Step run_op(RestTask& t, const Rest::InviteByEmail& op) {
    json body{{"email", op.email}};
    // The address doubles as the label shown in InviteSent. Both body and label are passed by
    // reference and stay valid because this coroutine waits for invite to finish.
    co_await invite(t, op.room_id, body, op.email);
}

Step run_op(RestTask& t, const Rest::InviteByUsername& op) {
    json body{{"username", op.username}};
    // Only the label gets the at sign; the body above carries the plain username.
    std::string label = "@" + op.username;
    co_await invite(t, op.room_id, body, label);
}

Step run_op(RestTask& t, const Rest::LeaveRoom& op) {
    http::Request request = bearer_request("POST", endpoint(t.base, {"rooms", op.room_id, "leave"}), t.token, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto done = ok_or_error(outcome);
    // Returns before the notice and the reload, so a refused request leaves the list untouched.
    if (!done) co_return report(t, NetEvent::Error{say(done.error(), "Could not leave the room. Please try again.")});
    report(t, NetEvent::Notice{"You left the room."});
    co_await reload_rooms(t);
}

Step run_op(RestTask& t, const Rest::RenameRoom& op) {
    http::Request request = json_request("PUT", endpoint(t.base, {"rooms", op.room_id, "name"}), t.token,
                                                 json{{"name", op.name}}, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto done = ok_or_error(outcome);
    if (!done) co_return report(t, NetEvent::Error{say(done.error(), "Could not rename the room.")});
    // No notice is sent: the new name shows through the reloaded list. If that reload fails, the
    // step ends without any event although the room was renamed.
    co_await reload_rooms(t);
}

Step run_op(RestTask& t, const Rest::ClearHistory& op) {
    http::Request request = bearer_request("DELETE", endpoint(t.base, {"rooms", op.room_id, "history"}), t.token, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto done = ok_or_error(outcome);
    // Success is silent, and nothing is fetched again here.
    if (!done) report(t, NetEvent::Error{say(done.error(), "Could not clear the history.")});
}

Step run_op(RestTask& t, const Rest::OlderRoomHistory& op) {
    std::string url = history_url(endpoint(t.base, {"rooms", op.room_id, "history"}), op.before, op.before_ts);
    auto page = co_await get<rest::RoomPage>(t, url);
    // The cause goes only to the log. OlderHistoryFailed names neither the room nor the reason,
    // and a private conversation's failure sends the same event.
    if (!page) {
        log::get("net")->warn("older room history: {}", page.error());
        co_return report(t, NetEvent::OlderHistoryFailed{});
    }
    // has_more comes from the service's page and is passed on as it is, not worked out from the
    // number of messages.
    report(t, NetEvent::OlderRoomHistory{op.room_id, std::move(page->messages), page->has_more});
}

Step run_op(RestTask& t, const Rest::OlderPmHistory& op) {
    // The peer takes the place that the room id has in a room's path; the paging values are the
    // same.
    std::string url = history_url(endpoint(t.base, {"pm", op.peer, "history"}), op.before, op.before_ts);
    auto page = co_await get<rest::PmPage>(t, url);
    if (!page) {
        log::get("net")->warn("older private history: {}", page.error());
        co_return report(t, NetEvent::OlderHistoryFailed{});
    }
    report(t, NetEvent::OlderPmHistory{op.peer, std::move(page->messages), page->has_more});
}

}  // namespace tarnwick::net
