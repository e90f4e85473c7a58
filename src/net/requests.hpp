// The request routines that every REST operation and the sign-in share:
// send, judge a reply by its status, read its body as a record or as one
// line of text for the user, download bytes or into a file. Failures are
// texts (Result), never exceptions; nothing here logs a header or a body.
#pragma once
#include "base/result.hpp"
#include "net/failure.hpp"
#include "net/http.hpp"
#include "net/net.hpp"
#include "protocol/reader.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tarnwick::net {

using HttpClient = http::Client;
using Done = std::monostate;

// Sends one request; the outcome arrives on the caller's executor. A token
// the server refused (401) is told to the client's listener.
inline boost::asio::awaitable<http::Outcome> send_request(HttpClient& client, http::Request request) {
    std::optional<std::string> bearer = request.bearer;
    auto outcome = co_await http::async_perform(client, std::move(request), boost::asio::use_awaitable);
    if (bearer && outcome.response && outcome.response->status == 401) client.unauthorized(*bearer);
    co_return outcome;
}

// A GET with the bearer token and a time limit.
http::Request bearer_get(const std::string& url, const std::string& token, std::chrono::milliseconds limit);
// A request of a file's bytes, either way: no limit on the whole, which may
// take long on a slow link, but the stall limit.
http::Request transfer_request(const std::string& method, const std::string& url, const std::string& token,
                               std::chrono::milliseconds stall);

// The body as text: decoded by its charset; empty when it broke off.
std::string reply_text(const http::Response& response);

// Judges a sent request without reading a value: a transport failure, a
// refusal ("error" text or "HTTP {}") or success.
Result<Done> ok_or_error(const http::Outcome& outcome);

// The failure of an outcome that is not a 2xx response, if it is one.
std::optional<std::string> failure_of(const http::Outcome& outcome);

// Reads a sent request's reply as T: transport failure, refusal, or a 2xx
// body that must read whole as T ("Unexpected reply: {}" otherwise).
template <class T>
Result<T> json_of(const http::Outcome& outcome) {
    if (auto f = failure_of(outcome)) return fail(std::move(*f));
    auto read = protocol::read_text<T>(reply_text(*outcome.response));
    if (!read) return fail(unexpected_text(read.error()));
    return std::move(read).value();
}

template <class T>
// (The URL and token are taken by value: a coroutine keeps only what it copies.)
boost::asio::awaitable<Result<T>> get_json(HttpClient& client, std::string url, std::string token,
                                           std::chrono::milliseconds limit) {
    http::Request request = bearer_get(url, token, limit);
    auto outcome = co_await send_request(client, std::move(request));
    co_return json_of<T>(outcome);
}

// The body's bytes: "Download failed: {}" for a transport failure or a
// refused status (no "error" text is looked for).
// `max_body` caps what is held in memory; below `min_rate` bytes a second
// over a stall period it fails; `pooled` takes a share of the client's pool.
boost::asio::awaitable<Result<std::string>> bytes_of(std::string url, std::string token, HttpClient& client,
                                                     std::chrono::milliseconds stall, std::size_t max_body,
                                                     std::size_t min_rate = 0, bool pooled = false);

// Downloads straight into `path` (replaced only once the whole body came):
// Notice "Saved {label}", or Error; without a path the download still runs,
// then Error "Not available here".
// (`max_body` caps the body held when there is no path.)
boost::asio::awaitable<void> save_download(std::optional<std::filesystem::path> path, HttpClient& client,
                                           std::string url, std::string token, std::string label, EventSink sink,
                                           std::chrono::milliseconds stall, std::size_t max_body,
                                           std::size_t min_rate = 0);

// The same as a step: nothing on success, the failure text otherwise.
boost::asio::awaitable<Result<Done>> download_to(std::filesystem::path path, HttpClient& client, std::string url,
                                                 std::string token, std::chrono::milliseconds stall,
                                                 std::size_t min_rate = 0);

}  // namespace tarnwick::net
