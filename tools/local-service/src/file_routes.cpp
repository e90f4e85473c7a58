/*
 * Takes in uploads and serves files, previews and emoji, mostly straight from the Model. Both
 * upload routes check their target and then share store_upload, which parses the form, checks the
 * size and appends a StoredFile that later requests find by id. The file route asks may_read_file,
 * while the photo route needs no sign-in and therefore serves only what is_profile_picture
 * accepts. Emoji pictures come from emoji_webp, which draws them on demand.
 */
#include "file_routes.hpp"

#include "emoji_pictures.hpp"
#include "file_access.hpp"
#include "multipart.hpp"
#include "route_kit.hpp"

namespace local_service {
namespace {

// An upload may have come without a type; the generic binary type then keeps the header from being
// empty.
Reply bytes_reply(const std::string& bytes, const std::string& mime) {
    return Reply{200, bytes, mime.empty() ? "application/octet-stream" : mime};
}

// The uploaded part "file", stored; the reply for the client.
Reply store_upload(Call& c, std::optional<int32_t> room_id) {
    auto type = c.req.headers.find("content-type");
    // The boundary between the parts is given in the Content-Type header, so the body cannot be
    // split without it.
    auto parts = parse_multipart(type == c.req.headers.end() ? "" : type->second, c.req.body);
    if (!parts) return error_reply(400, "Send the file as multipart/form-data.");
    const FormPart* file = find_part(*parts, "file");
    if (!file) return error_reply(400, "The form has no part named file.");
    // Like a proxy in front of a real service: the size alone, no JSON.
    if (file->data.size() > c.model.max_upload) return Reply{413, "Payload Too Large", "text/plain"};
    // A file of exactly max_upload bytes still gets here; only larger ones are refused.
    StoredFile f;
    f.id = c.model.fresh_id();
    f.filename = file->filename.empty() ? "file" : file->filename;
    f.mime = file->content_type;
    f.bytes = file->data;
    f.uploader = c.me->id;
    // Unset for an upload to a private conversation. Unless it is a profile picture, may_read_file
    // then gives such a file to its uploader alone until a message carries it.
    f.room_id = room_id;
    f.created_at = now_rfc3339();
    c.model.files.push_back(std::move(f));  // the one copy the service keeps
    // f was moved from above, so the reply has to be built from the stored copy.
    return json_reply(200, file_ref_json(c.model.files.back()));
}

// A malformed id, an unknown room and a room the caller is not in all give null, so callers answer
// each with the same 404.
Room* member_room(Call& c) {
    auto id = int_param(c, "id");
    Room* r = id ? c.model.room(*id) : nullptr;
    return r && is_member(*r, c.me->id) ? r : nullptr;
}

Reply room_files(Call& c) {
    Room* r = member_room(c);
    if (!r) return error_reply(404, "No such room.");
    json out = json::array();
    for (auto& f : c.model.files) {
        // Files uploaded to private conversations have no room_id and so match no room.
        if (f.room_id != r->id) continue;
        out.push_back(json{{"id", f.id},
                           {"filename", f.filename},
                           {"mime", f.mime},
                           {"size", static_cast<int64_t>(f.bytes.size())},
                           {"uploader", c.model.name_of(f.uploader)},
                           {"created_at", f.created_at}});
    }
    return json_reply(200, out);
}

Reply room_upload(Call& c) {
    Room* r = member_room(c);
    if (!r) return error_reply(404, "No such room.");
    return store_upload(c, r->id);
}

Reply pm_upload(Call& c) {
    // The peer is only checked to exist and is not recorded with the file; the message that later
    // carries the file links it to the conversation.
    auto peer = account_of_chat_id(c.params["peer"]);
    if (!peer || !c.model.account(*peer)) return error_reply(404, "No such conversation.");
    return store_upload(c, std::nullopt);
}

Reply file(Call& c) {
    auto id = int_param(c, "id");
    StoredFile* f = id ? c.model.file(*id) : nullptr;
    // A file the caller may not read is not there for them.
    if (!f || !may_read_file(c.model, *f, c.me->id)) return error_reply(404, "No such file.");
    // Only the presence of "thumb" counts, not its value. A file without a thumbnail falls through
    // to its full bytes.
    if (c.req.query.count("thumb") && f->thumb) return bytes_reply(*f->thumb, "image/jpeg");
    return bytes_reply(f->bytes, f->mime);
}

// Profile photos are public, like pictures on a web page (the client fetches
// them without its token); nothing else is served here.
Reply photo(Call& c) {
    auto id = int_param(c, "id");
    StoredFile* f = id ? c.model.file(*id) : nullptr;
    if (!f || !is_profile_picture(c.model, *f)) return error_reply(404, "No such photo.");
    return bytes_reply(f->bytes, f->mime);
}

Reply link_preview(Call& c) {
    // Having no preview is a normal answer, so the status is 200 with ok false, not an error.
    auto it = c.model.link_previews.find(query_value(c, "url"));
    if (it == c.model.link_previews.end()) return json_reply(200, json{{"ok", false}});
    return json_reply(200, json{{"ok", true}, {"preview", it->second}});
}

Reply preview_image(Call& c) {
    // The name is just a key into a map, not a path on disk.
    auto it = c.model.preview_images.find(c.params["name"]);
    if (it == c.model.preview_images.end()) return error_reply(404, "No such picture.");
    return bytes_reply(it->second, "image/png");
}

Reply emoji(Call& c) { return json_reply(200, c.model.emoji); }

// Public, like any picture on a web page: "/emoji/1f44d.webp".
Reply emoji_picture(Call& c) {
    const std::string& file = c.params["file"];
    const std::string suffix = ".webp";
    // With <= a bare ".webp" is refused too, as it leaves no key. "1f44d.webp" has 10 characters,
    // 5 of them the suffix, which leaves "1f44d".
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        return error_reply(404, "No such emoji.");
    auto picture = emoji_webp(file.substr(0, file.size() - suffix.size()));
    // Two layers are unwrapped here: an empty optional means an unknown key and gives 404, and a
    // failed Result means the drawing went wrong and gives 500 with its text.
    if (!picture) return error_reply(404, "No such emoji.");
    if (!*picture) return error_reply(500, picture->error);
    return bytes_reply(**picture, "image/webp");
}

Reply ice_servers(Call& c) { return json_reply(200, json{{"ice_servers", c.model.ice_servers}}); }

}  // namespace

void add_file_routes(Router& router) {
    router.add({"GET", "/rooms/{id}/files", true, BodyKind::None, room_files});
    router.add({"POST", "/rooms/{id}/files", true, BodyKind::None, room_upload});
    router.add({"POST", "/pm/{peer}/files", true, BodyKind::None, pm_upload});
    router.add({"GET", "/files/{id}", true, BodyKind::None, file});
    router.add({"GET", "/photos/{id}", false, BodyKind::None, photo});
    router.add({"GET", "/link-preview", true, BodyKind::None, link_preview});
    router.add({"GET", "/link-preview/image/{name}", true, BodyKind::None, preview_image});
    // This path also fits "/emoji/{file}" below, which needs no sign-in, so keep it first unless
    // the router is known to prefer literal paths.
    router.add({"GET", "/emoji/data.json", true, BodyKind::None, emoji});
    router.add({"GET", "/emoji/{file}", false, BodyKind::None, emoji_picture});
    router.add({"GET", "/calls/ice-servers", true, BodyKind::None, ice_servers});
}

}  // namespace local_service
