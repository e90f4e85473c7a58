// Sending files with a message: each file goes up on its own, strictly one
// after another, and only when all are stored does one live message
// announce them. The first failing file ends the batch.
#include "base/log.hpp"
#include "net/file_read.hpp"
#include "net/rest_families.hpp"
#include "net/rest_steps.hpp"
#include "net/urls.hpp"
#include "protocol/client_message.hpp"

namespace tarnwick::net {

namespace {

std::string upload_url(const std::string& base, const UploadTarget& to) {
    if (auto* room = std::get_if<UploadTarget::Room>(&to.kind)) return endpoint(base, {"rooms", room->room_id, "files"});
    return endpoint(base, {"pm", std::get<UploadTarget::Pm>(to.kind).peer, "files"});
}

// One file up: the stored file's record, or the failure text (before the
// friendly text is put in).
boost::asio::awaitable<Result<protocol::FileRef>> upload_one(RestTask& t, const Picked& file, const UploadTarget& to) {
    std::string name = file.name();
    log::get("net")->info("uploading {}", name);
    std::string mime = file.mime();
    FileBytes content = co_await content_of(file, t.timing.held_bytes);
    if (content.too_large) co_return fail(name + " is too large");
    if (!content.bytes) co_return fail("Could not read the file: " + content.error);
    std::string url = upload_url(t.base, to);
    if (auto bad = http::mime_problem(mime)) co_return fail(mime + " is not a usable type: " + *bad);

    http::Request request = transfer_request("POST", url, t.token, t.timing.stall);
    request.parts.push_back(http::FilePart{"file", name, mime, std::move(*content.bytes)});
    auto outcome = co_await send(t, std::move(request));
    if (!outcome.response) co_return fail("Upload failed: " + outcome.error);
    const http::Response& r = *outcome.response;
    std::string text = reply_text(r);
    if (r.status >= 200 && r.status <= 299) {
        auto stored = protocol::read_text<protocol::FileRef>(text);
        if (!stored) co_return fail("Upload returned something unexpected");
        co_return std::move(stored).value();
    }
    if (auto said = server_error(text)) co_return fail(std::move(*said));
    if (r.status == 413) co_return fail(name + " is too large");
    co_return fail("Upload failed: " + status_text(r.status));
}

protocol::ClientMessage announcement(const Rest::Upload& op, std::vector<std::int32_t> ids) {
    if (auto* room = std::get_if<UploadTarget::Room>(&op.to.kind)) {
        (void)room;  // the live connection knows which room it is in
        return protocol::ClientMessage{protocol::ClientMessage::FileMessage{std::move(ids), op.text, op.reply_to}};
    }
    protocol::ClientMessage::PrivateFile pm;
    pm.to = std::get<UploadTarget::Pm>(op.to.kind).peer;
    pm.file_ids = std::move(ids);
    pm.message = op.text;
    pm.reply_to = op.reply_to;
    return protocol::ClientMessage{std::move(pm)};
}

}  // namespace

Step run_op(RestTask& t, const Rest::Upload& op) {
    if (op.files.empty()) co_return report(t, NetEvent::Uploaded{});
    std::vector<protocol::FileRef> stored;
    for (std::size_t i = 0; i < op.files.size(); ++i) {
        auto ref = co_await upload_one(t, op.files[i], op.to);
        if (!ref) co_return report(t, NetEvent::UploadFailed{say(ref.error(), "Upload failed."), i});
        stored.push_back(std::move(ref).value());
    }
    // Announced only on the link of the session that sent the files: after
    // a sign-out (and any sign-in since) they stay unannounced.
    auto live = t.live.lock();
    if (!live || !t.sink.is_current()) co_return report(t, NetEvent::UploadFailed{"Not connected"});
    std::vector<std::int32_t> ids;
    for (auto& f : stored) ids.push_back(f.id);
    live->send(announcement(op, std::move(ids)));
    report(t, NetEvent::Uploaded{std::move(stored)});
}

}  // namespace tarnwick::net
