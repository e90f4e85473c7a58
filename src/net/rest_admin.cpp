// The administrators' lists of rooms, users and active users, and their
// actions: deleting rooms and accounts, exporting a user's data, changing a
// role and removing someone from a room.
#include "net/rest_families.hpp"
#include "net/rest_steps.hpp"
#include "net/urls.hpp"

#include <fmt/format.h>

namespace tarnwick::net {

namespace {

using nlohmann::json;

// False when no response came, so a transport failure is never taken for a refusal of rights.
bool forbidden(const http::Outcome& outcome) { return outcome.response && outcome.response->status == 403; }

// Judges an action's reply; the friendly text replaces a bare status text.
Step act(RestTask& t, http::Request request, const char* friendly, const char* done_text, const char* list) {
    // The three texts are plain pointers read after the request has been awaited, so they must
    // outlive it; the callers pass literals.
    auto outcome = co_await send(t, std::move(request));
    Result<Done> done = ok_or_error(outcome);
    // Done before the test for 403, so that the refusal event carries the friendly text as well.
    if (!done && friendly) done = fail(say(done.error(), friendly));
    // A 403 ends here with its own event, and admin_done is not reached.
    if (!done && forbidden(outcome)) co_return report(t, NetEvent::AdminRefused{done.error()});
    admin_done(t, done, done_text, list);
}

}  // namespace

Step run_op(RestTask& t, const Rest::AdminList& op) {
    // op.kind is both the last part of the URL and the tag of the event, so the receiver knows
    // which list the rows belong to. The rows stay plain JSON, since one operation serves lists of
    // different things.
    std::string url = endpoint(t.base, {"admin", op.kind});
    auto outcome = co_await send(t, bearer_get(url, t.token, t.timing.request));
    auto rows = json_of<std::vector<json>>(outcome);
    if (!rows && forbidden(outcome)) co_return report(t, NetEvent::AdminRefused{"Failed to load: " + rows.error()});
    if (!rows) co_return report(t, NetEvent::Error{"Failed to load: " + rows.error()});
    report(t, NetEvent::AdminList{op.kind, std::move(rows).value()});
}

Step run_op(RestTask& t, const Rest::AdminDeleteRoom& op) {
    http::Request request = bearer_request("DELETE", endpoint(t.base, {"admin", "rooms", op.room_id}), t.token, t.timing.request);
    co_await act(t, std::move(request), "Failed to delete room.", "Room deleted.", "rooms");
}

Step run_op(RestTask& t, const Rest::AdminDeleteUser& op) {
    http::Request request = bearer_request("DELETE", endpoint(t.base, {"admin", "users", op.user_id}), t.token, t.timing.request);
    // No friendly text is given, so the failure text from ok_or_error is shown as it is.
    co_await act(t, std::move(request), nullptr, "Account deleted.", "users");
}

Step run_op(RestTask& t, const Rest::AdminExportUser& op) {
    std::string url = endpoint(t.base, {"admin", "users", op.user_id, "export"});
    // For the user id 42 the label is "tarnwick-data-42.json".
    std::string label = fmt::format("tarnwick-data-{}.json", op.user_id);
    // A 403 on this path arrives as an ordinary Error, not as AdminRefused, because save_download
    // judges the reply itself.
    co_await save_download(op.path, *t.client, url, t.token, label, t.sink, t.timing.stall,
                           t.timing.held_bytes, t.timing.min_rate);
}

Step run_op(RestTask& t, const Rest::AdminSetRole& op) {
    json body{{"role", op.role}, {"user_id", op.user_id}};
    http::Request request = json_request("POST", endpoint(t.base, {"admin", "set-role"}), t.token, body, t.timing.request);
    co_await act(t, std::move(request), "Failed to change role.", "Role updated.", "users");
}

Step run_op(RestTask& t, const Rest::AdminKick& op) {
    json body{{"room_id", op.room_id}, {"user_id", op.user_id}};
    http::Request request = json_request("POST", endpoint(t.base, {"admin", "kick"}), t.token, body, t.timing.request);
    // The last argument names the list that the action affects, here the active users and not the
    // rooms.
    co_await act(t, std::move(request), "Kick failed.", "Removed from the room for a day.", "active-users");
}

}  // namespace tarnwick::net
