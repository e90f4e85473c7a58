// The own account: the profile and its photo, the export of the user's data,
// deleting the account, the theme and the terms stored with it, and the
// unread counts.
// GCC 12 warns falsely about the coroutine frames of Asio awaitables here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "base/log.hpp"
#include "net/file_read.hpp"
#include "net/photo.hpp"
#include "net/reply_records.hpp"
#include "net/rest_families.hpp"
#include "net/rest_steps.hpp"
#include "net/upright.hpp"
#include "net/urls.hpp"

namespace tarnwick::net {

namespace {

using nlohmann::json;

constexpr const char* try_again = "An error occurred. Please try again.";

// The sentence for a refused deletion, from the service's "field" or "error".
std::string deletion_refusal(const std::string& body) {
    // The last argument turns exceptions off, so a body that is not JSON comes back as discarded
    // and gives the general sentence.
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return try_again;
    auto field = j.find("field");
    // An unknown field name falls through to "error". With field "password" and an error text both
    // present, the sentence about the password wins.
    if (field != j.end() && field->is_string()) {
        if (*field == "confirm") return "That is not your username.";
        if (*field == "password") return "That password is not right.";
    }
    auto error = j.find("error");
    if (error != j.end() && error->is_string()) return error->get<std::string>();
    return try_again;
}

}  // namespace

Step run_op(RestTask& t, const Rest::UpdateProfile& op) {
    json body{{"email", op.email}, {"name", op.name}, {"username", op.username}};
    http::Request request = json_request("POST", endpoint(t.base, {"update-profile"}), t.token, body, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto reply = json_of<json>(outcome);
    if (!reply) co_return report(t, NetEvent::ProfileFailed{say(reply.error(), "Error saving profile.")});
    std::string username = op.username;
    // The name sent is only the fallback: when the reply holds a "username" string, that one is
    // reported. A 2xx reply that is JSON but lacks it still counts as saved.
    if (reply->is_object()) {
        auto it = reply->find("username");
        if (it != reply->end() && it->is_string()) username = it->get<std::string>();
    }
    report(t, NetEvent::ProfileSaved{op.name, op.email, username});
}

Step run_op(RestTask& t, const Rest::UploadPhoto& op) {
    // The whole file is held in memory, hence the cap. Excess size is tested before missing bytes,
    // so the user reads the real reason instead of a read error.
    FileBytes content = co_await content_of(op.file, t.timing.held_bytes);
    if (content.too_large) co_return report(t, NetEvent::ProfileFailed{op.file.name() + " is too large"});
    if (!content.bytes) co_return report(t, NetEvent::ProfileFailed{"Could not read the picture: " + content.error});

    // Starts with the original's name and type and no bytes. Name, type and bytes are replaced
    // together only once a JPEG exists, so they keep matching each other.
    http::FilePart part{"photo", op.file.name(), op.file.mime(), {}};
    // A picture goes as a small upright JPEG; anything else goes as it is,
    // and the service decides.
    if (auto picture = load_upright(*content.bytes)) {
        if (auto jpeg = photo_jpeg(*picture)) {
            part.file_name = "photo.jpg";
            part.mime = "image/jpeg";
            part.bytes = std::move(jpeg).value();
        }
    }
    // Empty bytes mean that decoding or encoding failed, so the original goes out. It is moved
    // only here because load_upright needed the content before.
    if (part.bytes.empty()) part.bytes = std::move(*content.bytes);
    if (auto bad = http::mime_problem(part.mime))
        co_return report(t, NetEvent::ProfileFailed{part.mime + " is not a usable type: " + *bad});

    // An upload may take long on a slow link, so it is bound by the stall limit and not by the
    // usual request limit.
    http::Request request = transfer_request("POST", endpoint(t.base, {"upload-profile-photo"}), t.token, t.timing.stall);
    request.parts.push_back(std::move(part));
    auto outcome = co_await send(t, std::move(request));
    auto reply = json_of<json>(outcome);
    if (!reply) co_return report(t, NetEvent::ProfileFailed{say(reply.error(), "Error uploading photo.")});
    if (reply->is_object()) {
        auto it = reply->find("photo_url");
        // Unlike the profile, a photo needs its address from the reply: a 2xx without a
        // "photo_url" string ends below as a failure.
        if (it != reply->end() && it->is_string()) co_return report(t, NetEvent::PhotoUploaded{it->get<std::string>()});
    }
    report(t, NetEvent::ProfileFailed{"Upload failed"});
}

Step run_op(RestTask& t, const Rest::ExportMyData& op) {
    std::string url = endpoint(t.base, {"user", "me", "export"});
    std::string label = "tarnwick-data.json";
    // save_download sends the notice or error to the sink itself, so nothing is reported here. The
    // label is used only when the chosen path has no file name.
    co_await save_download(op.path, *t.client, url, t.token, label, t.sink, t.timing.stall,
                           t.timing.held_bytes, t.timing.min_rate);
}

Step run_op(RestTask& t, const Rest::DeleteAccount& op) {
    // A given password wins over a confirmation, which is then not sent.
    json body = json::object();
    if (op.password)
        body["password"] = *op.password;
    else if (op.confirm)
        body["confirm"] = *op.confirm;
    // With neither a password nor a confirmation, the body is the empty object {}.
    http::Request request = json_request("DELETE", endpoint(t.base, {"user", "me"}), t.token, body, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    // Without a response there is no body to explain the refusal, so the general sentence stands
    // in for the transport error.
    if (!outcome.response) co_return report(t, NetEvent::AccountRemoveFailed{try_again});
    long status = outcome.response->status;
    // The status is judged here and not by ok_or_error, because a refusal's raw body is needed to
    // find out which field was wrong.
    if (status >= 200 && status <= 299) co_return report(t, NetEvent::AccountRemoved{});
    report(t, NetEvent::AccountRemoveFailed{deletion_refusal(reply_text(*outcome.response))});
}

Step run_op(RestTask& t, const Rest::SaveTheme& op) {
    json body{{"theme", op.theme}};
    http::Request request = json_request("PUT", endpoint(t.base, {"user", "theme"}), t.token, body, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto done = ok_or_error(outcome);
    // A failure is only logged, and success is silent too: this operation sends no event.
    if (!done) log::get("net")->warn("theme not saved to the account: {}", done.error());
}

Step run_op(RestTask& t, const Rest::AcceptTerms&) {
    http::Request request = bearer_request("POST", endpoint(t.base, {"user", "accept-terms"}), t.token, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto done = ok_or_error(outcome);
    // Logged only, as with the theme; the user is not told.
    if (!done) log::get("net")->warn("terms acceptance not recorded: {}", done.error());
}

Step run_op(RestTask& t, const Rest::Unread& op) {
    std::string url = endpoint(t.base, {"unread"});
    auto summary = co_await get_json<rest::Summary>(*t.client, url, t.token, t.timing.request);
    // A failed count leaves a log line and no event, so the receiver keeps the counts it had.
    if (!summary) {
        log::get("net")->warn("unread: {}", summary.error());
        co_return;
    }
    // The two lists are moved out of the summary, which is not used afterwards; op.ask goes back
    // unchanged with the answer.
    report(t, NetEvent::Unread{summary->total, std::move(summary->rooms), std::move(summary->dms), op.ask});
}

}  // namespace tarnwick::net
