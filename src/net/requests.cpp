/*
 * Builds requests and turns their outcomes into values or failure texts. An outcome is judged in a
 * fixed order: whether a response came at all, then whether its status lies in 200 to 299, and
 * only then its body. Ordinary replies go through failure_of, which uses the text of a refusal,
 * while downloads name only the status. save_download picks between the download into memory and
 * the one into a file, and tells the event sink how it ended.
 */
#include "net/requests.hpp"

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

// Half a body is dropped, so no caller parses a reply that was cut short.
std::string reply_text(const http::Response& response) {
    if (response.body_error) return {};
    return http::body_text(response);
}

// Nothing returned means that a response is present, which json_of relies on when it dereferences
// it. Only the status is judged, so 204 passes and 302 counts as a refusal.
std::optional<std::string> failure_of(const http::Outcome& outcome) {
    // A reply that came too big was reached: the text says what went wrong.
    if (!outcome.response) return outcome.too_large ? outcome.error : unreachable_text(outcome.error);
    long status = outcome.response->status;
    if (status < 200 || status > 299) return refused_text(status, reply_text(*outcome.response));
    return std::nullopt;
}

Result<Done> ok_or_error(const http::Outcome& outcome) {
    if (auto f = failure_of(outcome)) return fail(std::move(*f));
    return Done{};
}

http::Request transfer_request(const std::string& method, const std::string& url, const std::string& token,
                               std::chrono::milliseconds stall) {
    // Zero lifts the limit on the whole transfer; the stall limit set below takes its place.
    http::Request r = bearer_get(url, token, std::chrono::milliseconds(0));
    r.method = method;
    r.stall = stall;
    return r;
}

asio::awaitable<Result<std::string>> bytes_of(std::string url, std::string token, HttpClient& client,
                                              std::chrono::milliseconds stall, std::size_t max_body,
                                              std::size_t min_rate, bool pooled) {
    http::Request request = transfer_request("GET", url, token, stall);
    request.max_body = max_body;
    request.min_rate = min_rate;
    request.pooled = pooled;
    auto outcome = co_await send_request(client, std::move(request));
    if (!outcome.response) co_return fail("Download failed: " + outcome.error);
    http::Response& r = *outcome.response;
    if (r.status < 200 || r.status > 299) co_return fail("Download failed: " + status_text(r.status));
    // The status arrives before the body, so a 200 can still end in a broken body; without this
    // check a cut file would pass as whole.
    if (r.body_error) co_return fail(*r.body_error);
    co_return std::move(r.body);
}

asio::awaitable<Result<Done>> download_to(std::filesystem::path path, HttpClient& client, std::string url,
                                          std::string token, std::chrono::milliseconds stall, std::size_t min_rate) {
    http::Request request = transfer_request("GET", url, token, stall);
    request.min_rate = min_rate;
    request.save_to = path;
    auto outcome = co_await send_request(client, std::move(request));
    // Tested first, so that a file that could not be written is not reported as a failed download.
    if (outcome.save_failed) co_return fail("Could not save: " + outcome.error);
    if (!outcome.response) co_return fail("Download failed: " + outcome.error);
    http::Response& r = *outcome.response;
    if (r.status < 200 || r.status > 299) co_return fail("Download failed: " + status_text(r.status));
    if (r.body_error) co_return fail(*r.body_error);
    co_return Done{};
}

asio::awaitable<void> save_download(std::optional<std::filesystem::path> path, HttpClient& client,
                                    std::string url, std::string token, std::string label, EventSink sink,
                                    std::chrono::milliseconds stall, std::size_t max_body, std::size_t min_rate) {
    if (!path) {
        // Asked all the same, so a failing download still says why first.
        auto bytes = co_await bytes_of(url, token, client, stall, max_body, min_rate);
        emit(sink, NetEvent{NetEvent::Error{bytes ? std::string("Not available here") : bytes.error()}});
        co_return;
    }
    // The path is copied, not moved, because its file name is still needed for the notice.
    auto saved = co_await download_to(*path, client, url, token, stall, min_rate);
    if (!saved) {
        emit(sink, NetEvent{NetEvent::Error{saved.error()}});
        co_return;
    }
    // The name the person chose in the save dialog, not the one proposed.
    const std::string name = path->filename().empty() ? label : path->filename().string();
    emit(sink, NetEvent{NetEvent::Notice{"Saved " + name + "."}});
}

}  // namespace tarnwick::net
