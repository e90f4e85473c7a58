#include "net/requests.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tarnwick::net {

namespace asio = boost::asio;

http::Request bearer_get(const std::string& url, const std::string& token, std::chrono::milliseconds limit) {
    http::Request r;
    r.method = "GET";
    r.url = url;
    r.bearer = token;
    r.timeout = limit;
    return r;
}

std::string reply_text(const http::Response& response) {
    if (response.body_error) return {};
    return http::body_text(response);
}

std::optional<std::string> failure_of(const http::Outcome& outcome) {
    if (!outcome.response) return unreachable_text(outcome.error);
    long status = outcome.response->status;
    if (status < 200 || status > 299) return refused_text(status, reply_text(*outcome.response));
    return std::nullopt;
}

Result<Done> ok_or_error(const http::Outcome& outcome) {
    if (auto f = failure_of(outcome)) return fail(std::move(*f));
    return Done{};
}

asio::awaitable<Result<std::string>> bytes_of(std::string url, std::string token, HttpClient& client,
                                              std::chrono::milliseconds limit, std::size_t max_body) {
    http::Request request = bearer_get(url, token, limit);
    request.max_body = max_body;
    auto outcome = co_await send_request(client, std::move(request));
    if (!outcome.response) co_return fail("Download failed: " + outcome.error);
    http::Response& r = *outcome.response;
    if (r.status < 200 || r.status > 299) co_return fail("Download failed: " + status_text(r.status));
    if (r.body_error) co_return fail(*r.body_error);
    co_return std::move(r.body);
}

std::optional<std::string> write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out) out.close();
    if (out) return std::nullopt;
    return std::string(errno ? std::strerror(errno) : "the file could not be written");
}

asio::awaitable<void> save_download(std::optional<std::filesystem::path> path, HttpClient& client,
                                    std::string url, std::string token, std::string label, EventSink sink,
                                    std::chrono::milliseconds limit, std::size_t max_body) {
    auto bytes = co_await bytes_of(url, token, client, limit, max_body);
    if (!bytes) {
        emit(sink, NetEvent{NetEvent::Error{bytes.error()}});
        co_return;
    }
    if (!path) {
        emit(sink, NetEvent{NetEvent::Error{"Not available here"}});
        co_return;
    }
    if (auto failed = write_bytes(*path, *bytes)) {
        emit(sink, NetEvent{NetEvent::Error{"Could not save: " + *failed}});
        co_return;
    }
    emit(sink, NetEvent{NetEvent::Notice{"Saved " + label}});
}

}  // namespace tarnwick::net
