// The one HTTP client: libcurl's multi interface on a worker thread of its
// own, so requests run side by side and never block an Asio worker. Results
// come back through a callback, or as an awaitable on the caller's executor.
// Never logs a header or a body (tokens and passwords travel in them).
#pragma once
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::net::http {

// The most bytes of a JSON reply held: far above any list or history page
// the service sends, far below what would strain the memory once read.
inline constexpr std::size_t reply_cap = std::size_t{4} << 20;

// What the transfers that share the client's pool may hold at once.
inline constexpr std::size_t default_pool = std::size_t{64} << 20;

// One part of a multipart form: a file given as bytes.
struct FilePart {
    std::string field;      // form field name ("file", "photo")
    std::string file_name;  // as the server should store it
    std::string mime;       // content type of the part
    std::string bytes;
};

struct Request {
    std::string method = "GET";
    std::string url;
    // Sent as "Authorization: Bearer {}"; kept out of every log and debug line.
    std::optional<std::string> bearer;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> content_type;  // with `body`
    std::string body;
    std::vector<FilePart> parts;  // non-empty: a multipart/form-data body
    // A deadline for the whole exchange so a silent server cannot hold a
    // task; 0 for none (transfers, which have `stall` instead).
    std::chrono::milliseconds timeout{30000};
    std::chrono::milliseconds connect_timeout{10000};
    // When no byte has moved either way for this long the request fails
    // (stalled_text); 0 for no such limit.
    std::chrono::milliseconds stall{0};
    // With `stall`: fewer than this many bytes a second, on average over
    // each `stall` period, fail the request too (too_slow_text), so a byte
    // now and then cannot keep it open; 0 for no such limit.
    std::size_t min_rate = 0;
    // The most body bytes held in memory; a larger reply is a transport
    // failure (too_large_text), so a server cannot fill the memory.
    std::size_t max_body = reply_cap;
    // Its `max_body` is taken from the client's pool while it runs; it waits
    // for its turn while the pool can't give that much.
    bool pooled = false;
    // Set: a 2xx body goes to this file instead of memory, through a
    // temporary file beside it that replaces it only once all has come.
    std::optional<std::filesystem::path> save_to;
};

struct Response {
    long status = 0;
    std::string content_type;  // as the server sent it, possibly empty
    std::string body;          // raw bytes; empty when they went to `save_to`
    bool saved = false;        // the body is in the request's `save_to` file
    // Set when the status came but the body broke off; `body` is then empty.
    std::optional<std::string> body_error;
};

// Either a response (any status) or a transport failure with curl's text.
struct Outcome {
    std::optional<Response> response;
    std::string error;  // set when `response` is empty
    bool timed_out = false;
    bool save_failed = false;  // `error` is the system's text of writing the file
    bool too_large = false;    // `error` is too_large_text: the reply came, too big
};

class Client {
public:
    // Starts the worker thread; the user agent goes on every request.
    // Pooled requests hold at most `pool` bytes between them.
    explicit Client(std::string user_agent, std::size_t pool = default_pool);
    ~Client();  // shutdown()
    // Cancels what is in flight (callbacks get "cancelled") and stops the
    // worker; later requests are cancelled at once. Safe to call twice.
    void shutdown();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Thread-safe. `done` runs once, on the worker thread.
    void perform(Request request, std::function<void(Outcome)> done);

    // Who hears the bearer token of each request the server answered 401:
    // the session's owner, which ends a session the server no longer knows.
    void on_unauthorized(std::function<void(const std::string& token)> hear) {
        std::lock_guard lock(hear_mutex_);
        hear_ = std::move(hear);
    }
    void unauthorized(const std::string& token) {
        std::function<void(const std::string&)> hear;
        {
            std::lock_guard lock(hear_mutex_);
            hear = hear_;
        }
        if (hear) hear(token);
    }

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
    std::mutex hear_mutex_;
    std::function<void(const std::string&)> hear_;
};

// Awaitable form: the completion handler runs on its associated executor.
template <typename Token>
auto async_perform(Client& client, Request request, Token&& token) {
    return boost::asio::async_initiate<Token, void(Outcome)>(
        [&client](auto handler, Request req) {
            auto work = std::make_shared<decltype(handler)>(std::move(handler));
            client.perform(std::move(req), [work](Outcome outcome) mutable {
                auto ex = boost::asio::get_associated_executor(*work);
                boost::asio::post(ex, [work, outcome = std::move(outcome)]() mutable {
                    (*work)(std::move(outcome));
                });
            });
        },
        token, std::move(request));
}

// The failure text of a reply cut off at `max_body` bytes.
std::string too_large_text(std::size_t max_body);
// The failure text of a request during which nothing moved for `limit`.
std::string stalled_text(std::chrono::milliseconds limit);
// The failure text of a request slower than `min_rate` bytes a second over `period`.
std::string too_slow_text(std::size_t min_rate, std::chrono::milliseconds period);

// Why `type` cannot be a part's content type ("type/subtype" of token
// characters, then optional parameters), or nothing when it can.
std::optional<std::string> mime_problem(std::string_view type);

// The standard reason phrase of a status code, "<unknown status code>" for
// codes without one.
std::string_view reason_phrase(long status);

// The body as text: decoded by the charset its content type names (UTF-8
// when none), each maximal ill-formed part replaced by one U+FFFD.
std::string body_text(const Response& response);

// "a b/c" -> "a%20b%2Fc": safe as one path segment.
std::string encode_path_segment(std::string_view text);
// application/x-www-form-urlencoded value ("a b&c" -> "a+b%26c").
std::string encode_form_value(std::string_view text);
// key=value&key=value with each side form-encoded.
std::string encode_form(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace tarnwick::net::http
