// Shared files of a room, pictures of attachments and by address, saving an
// attachment, link previews, the emoji catalogue and the servers for calls.
// Every download has the stall limit and a least rate; pictures have their
// cap and share one pool, a saved file goes straight to its file.
// GCC 12 warns falsely about the coroutine frames of Asio awaitables here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "base/log.hpp"
#include "net/reply_records.hpp"
#include "net/rest_families.hpp"
#include "net/rest_steps.hpp"
#include "net/save_name.hpp"
#include "protocol/file_name.hpp"
#include "net/urls.hpp"
#include "protocol/emoji_records.hpp"
#include "protocol/room_records.hpp"

namespace tarnwick::net {

namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A picture address as the service gave it, made absolute under the base.
std::string picture_url(const std::string& base, const std::string& url) {
    if (starts_with(url, "http://") || starts_with(url, "https://")) return url;
    if (starts_with(url, "/")) return base + url;
    return base + "/" + url;
}

}  // namespace

Step run_op(RestTask& t, const Rest::RoomFiles& op) {
    std::string url = endpoint(t.base, {"rooms", op.room_id, "files"});
    auto files = co_await get_json<std::vector<protocol::RoomFile>>(*t.client, url, t.token, t.timing.request);
    if (!files) co_return report(t, NetEvent::Error{files.error()});
    report(t, NetEvent::RoomFiles{op.room_id, std::move(files).value()});
}

Step run_op(RestTask& t, const Rest::Image& op) {
    std::string url = endpoint(t.base, {"files", op.file.id});
    // GIFs are fetched whole: a still thumbnail would lose the motion.
    if (!op.original && op.file.mime != "image/gif") url += "?thumb=2";
    auto bytes = co_await download(t, url);
    if (!bytes) co_return report(t, NetEvent::Error{bytes.error()});
    report(t, NetEvent::Image{op.file.id, op.original, std::move(bytes).value()});
}

Step run_op(RestTask& t, const Rest::Avatar& op) {
    std::string full = picture_url(t.base, op.url);
    http::Request request = transfer_request("GET", full, t.token, t.timing.stall);
    request.max_body = t.timing.picture_bytes;
    request.min_rate = t.timing.min_rate;
    request.pooled = true;
    // Only the service's copies of preview pictures need the token; send()
    // also keeps it from any other origin.
    if (!starts_with(op.url, "/link-preview/image/")) request.bearer.reset();
    auto outcome = co_await send(t, std::move(request));
    if (!outcome.response || outcome.response->status < 200 || outcome.response->status > 299) {
        log::get("net")->debug("no avatar at {}", full);
        co_return;
    }
    if (outcome.response->body_error) co_return;
    report(t, NetEvent::Avatar{op.url, std::move(outcome.response->body)});
}

Step run_op(RestTask& t, const Rest::SaveFile& op) {
    auto target = save_target(op.path, op.file.filename);
    if (!target) co_return report(t, NetEvent::Error{target.error()});
    std::string url = endpoint(t.base, {"files", op.file.id});
    auto saved = co_await download_to(*target, *t.client, url, t.token, t.timing.stall, t.timing.min_rate);
    if (!saved) co_return report(t, NetEvent::Error{saved.error()});
    // Named as it was saved: the folder may have given it another name.
    report(t, NetEvent::Notice{"Saved " + target->filename().string() + "."});
}

Step run_op(RestTask& t, const Rest::LinkPreview& op) {
    std::string url = with_query(endpoint(t.base, {"link-preview"}), {{"url", op.url}});
    http::Request request = bearer_get(url, t.token, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto answer = json_of<rest::PreviewAnswer>(outcome);
    std::optional<protocol::LinkPreview> preview;
    if (answer && answer->ok) preview = std::move(answer->preview);
    // Exactly one event, with or without a preview, so the link is asked for once.
    report(t, NetEvent::LinkPreview{op.url, std::move(preview)});
}

Step run_op(RestTask& t, const Rest::Emoji&) {
    std::string url = endpoint(t.base, {"emoji", "data.json"});
    auto data = co_await get_json<protocol::EmojiData>(*t.client, url, t.token, t.timing.request);
    if (!data) {
        log::get("net")->warn("emoji data: {}", data.error());
        co_return;
    }
    report(t, NetEvent::Emoji{std::move(data).value()});
}

Step run_op(RestTask& t, const Rest::IceServers&) {
    std::string url = endpoint(t.base, {"calls", "ice-servers"});
    auto answer = co_await get_json<rest::IceAnswer>(*t.client, url, t.token, t.timing.request);
    // An empty list on failure, so a call waiting for it can go on.
    std::vector<call::IceServer> servers;
    if (answer) servers = std::move(answer->ice_servers);
    report(t, NetEvent::IceServers{std::move(servers)});
}

}  // namespace tarnwick::net
