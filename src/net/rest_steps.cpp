/*
 * Builds authorised requests, sends them and turns outcomes into events, for the run_op families
 * to share. A request grows in layers: bearer_request starts from bearer_get, json_request adds a
 * body, and send checks the token's origin just before the request leaves. The helpers that report
 * do so through the RestTask they are given, which also supplies the base address, client, token
 * and limits.
 */
#include "net/rest_steps.hpp"

#include "net/reply_records.hpp"
#include "net/urls.hpp"
#include "protocol/task_records.hpp"
#include "protocol/user_records.hpp"

namespace tarnwick::net {

namespace asio = boost::asio;

http::Request bearer_request(const std::string& method, const std::string& url, const std::string& token,
                             std::chrono::milliseconds limit) {
    // bearer_get sets address, token and limit; only the method is replaced.
    http::Request r = bearer_get(url, token, limit);
    r.method = method;
    return r;
}

http::Request json_request(const std::string& method, const std::string& url, const std::string& token,
                           const nlohmann::json& body, std::chrono::milliseconds limit) {
    http::Request r = bearer_request(method, url, token, limit);
    r.content_type = "application/json";
    // Strings in the body must be valid UTF-8, or dump() throws.
    r.body = body.dump();
    return r;
}

asio::awaitable<http::Outcome> send(RestTask& t, http::Request r) {
    // The token stays only if the address shares the base's origin. Callers may thus pass an
    // outside picture address with a bearer set.
    if (r.bearer && !same_origin(r.url, t.base)) r.bearer.reset();
    auto outcome = co_await send_request(*t.client, std::move(r));
    co_return outcome;
}

asio::awaitable<Result<std::string>> download(RestTask& t, std::string url) {
    // A picture: its own cap, a share of what all pictures may hold at once.
    auto bytes = co_await bytes_of(std::move(url), t.token, *t.client, t.timing.stall, t.timing.picture_bytes,
                                   t.timing.min_rate, /*pooled=*/true);
    co_return bytes;
}

asio::awaitable<void> refetch_contacts(RestTask& t) {
    std::string url = endpoint(t.base, {"contacts"});
    auto rows = co_await get_json<std::vector<protocol::ContactRow>>(*t.client, url, t.token, t.timing.request);
    // A failure sends nothing, so the receiver keeps the contacts it has.
    if (rows) report(t, NetEvent::Contacts{std::move(rows).value()});
}

void task_list_answer(RestTask& t, const http::Outcome& outcome, std::optional<std::int32_t> room,
                      std::uint64_t ask) {
    auto list = json_of<protocol::TaskList>(outcome);
    // Both events carry ask, which ties the answer to its request; room travels only with the
    // failure.
    if (!list) return report(t, NetEvent::TaskFailed{list.error(), room, ask});
    report(t, NetEvent::TaskListSaved{std::move(list).value(), ask});
}

asio::awaitable<void> invite(RestTask& t, std::int32_t room_id, const nlohmann::json& body,
                             const std::string& label) {
    http::Request request = json_request("POST", endpoint(t.base, {"rooms", room_id, "invite"}), t.token,
                                                 body, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto result = json_of<rest::InviteResult>(outcome);
    if (!result) co_return report(t, NetEvent::Error{say(result.error(), "Could not send the invite.")});
    // The label is used only here, never sent to the service.
    report(t, NetEvent::InviteSent{label, room_id, result->joined, result->emailed});
}

void admin_done(RestTask& t, const Result<Done>& outcome, const std::string& text, const std::string& kind) {
    // Text and kind matter only on success; a failure reports just the error.
    if (!outcome) return report(t, NetEvent::Error{outcome.error()});
    report(t, NetEvent::AdminDone{text, kind});
}

}  // namespace tarnwick::net
