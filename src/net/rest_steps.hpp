// The steps that several REST operations share: building a request with the
// bearer token and a JSON body, reloading the contact list, answering a
// change of a task list, posting a room invitation and reporting an
// administrator action. Each compound step reports through emit.
#pragma once
#include "net/requests.hpp"
#include "net/rest_task.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tarnwick::net {

// A request with the bearer token and no body.
http::Request bearer_request(const std::string& method, const std::string& url, const std::string& token,
                             std::chrono::milliseconds limit);
// The same with `body` written compact; its keys come out in ascending order
// (nlohmann's object is a sorted map).
http::Request json_request(const std::string& method, const std::string& url, const std::string& token,
                           const nlohmann::json& body, std::chrono::milliseconds limit);

// Sends one request of the task. The bearer token never leaves the
// service's own origin, whatever URL the request names.
boost::asio::awaitable<http::Outcome> send(RestTask& t, http::Request r);

// A GET of bytes with the token, the stall limit and the memory cap.
boost::asio::awaitable<Result<std::string>> download(RestTask& t, std::string url);

// GET /contacts as Contacts; a failure leaves no trace.
boost::asio::awaitable<void> refetch_contacts(RestTask& t);

// The reply of a change read as a TaskList: TaskListSaved, or TaskFailed
// with the text unchanged and `room`; both carry `ask` back.
void task_list_answer(RestTask& t, const http::Outcome& outcome, std::optional<std::int32_t> room,
                      std::uint64_t ask = 0);

// POST /rooms/{room}/invite with `body`: InviteSent, or Error through
// "Could not send the invite.".
boost::asio::awaitable<void> invite(RestTask& t, std::int32_t room_id, const nlohmann::json& body,
                                    const std::string& label);

// AdminDone with `text` and `kind`, or Error with the failure text as given.
void admin_done(RestTask& t, const Result<Done>& outcome, const std::string& text, const std::string& kind);

inline void report(RestTask& t, NetEvent::Kind event) { emit(t.sink, NetEvent{std::move(event)}); }

}  // namespace tarnwick::net
