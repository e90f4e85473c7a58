// Pictures and link previews from the service: asked for once per run,
// decoded on the decoder thread, stored as textures by the main thread.
#include <algorithm>

#include "app/app.hpp"
#include "base/overload.hpp"

namespace tarnwick::app {

// The pending set makes repeated calls cheap: insert reports false for a URL already asked for,
// and only the first call sends a request. An empty URL is ignored.
void App::request_avatar(const std::string& url) {
    if (url.empty() || avatars.contains(url)) return;
    if (!avatars_pending.insert(url).second) return;
    net.rest(net::Rest{net::Rest::Avatar{url}});
}

// Keyed by file id, apart from the originals, so both forms of one file can be requested and held
// side by side. The false flag marks the form that take_decoded stores in images.
void App::request_image(const protocol::FileRef& file) {
    if (images.contains(file.id)) return;
    if (!images_pending.insert(file.id).second) return;
    net.rest(net::Rest{net::Rest::Image{file, false}});
}

void App::request_original(const protocol::FileRef& file) {
    if (originals.contains(file.id)) return;
    if (!originals_pending.insert(file.id).second) return;
    net.rest(net::Rest{net::Rest::Image{file, true}});
}

// Can be called repeatedly: the first call for an unknown URL sends the request, and calls return
// nothing until link_previews has an entry. The pending key stops those calls from asking again.
std::optional<protocol::LinkPreview> App::link_preview(const std::string& url) {
    if (auto it = link_previews.find(url); it != link_previews.end()) return it->second;
    if (link_pending.insert(url).second) net.rest(net::Rest{net::Rest::LinkPreview{url}});
    return std::nullopt;
}

// A closed decoder drops the bytes: the key stays pending, so nothing asks again.
void App::picture_arrived(std::int32_t file_id, bool original, std::string bytes) {
    decoder.jobs.send(Job{job::File{file_id, original}, std::move(bytes)});
}

// The URL travels with the job because take_decoded needs it to name the texture and to key the
// avatars map.
void App::avatar_arrived(std::string url, std::string bytes) {
    decoder.jobs.send(Job{job::Avatar{std::move(url)}, std::move(bytes)});
}

// Drains the results that are ready without waiting for more. The decoder thread only produces
// pixels; textures are made here, through the context.
void App::take_decoded(Context& ctx) {
    while (auto done = decoder.done.try_recv()) {
        std::visit(Overload{
                       [&](decoded::Avatar& a) {
                           auto tex = ctx.make_texture(avatar_texture(a.url), a.pixels, true);
                           // A failed texture leaves no entry, and while the URL stays pending
                           // request_avatar does not ask for it again.
                           if (tex) avatars[a.url] = std::move(*tex);
                       },
                       [&](decoded::File& f) {
                           auto tex = ctx.make_texture(file_texture(f.file_id, f.original), f.pixels, true);
                           if (!tex) return;
                           (f.original ? originals : images)[f.file_id] = std::move(*tex);
                       },
                       [&](decoded::Preview& p) {
                           // The attachment may have been sent or removed meanwhile.
                           auto it = std::find_if(attachments.begin(), attachments.end(),
                                                  [&](const Attachment& a) { return a.serial == p.serial; });
                           // This leaves only the visitor; the loop goes on with the next result.
                           if (it == attachments.end()) return;
                           it->preview = ctx.make_texture(preview_texture(p.name), p.pixels, false);
                       },
                   },
                   *done);
    }
}

// The pending sets must go together with the textures: a key left pending without a texture would
// make the request methods return early, and the picture would stay absent. Link previews and
// their pending set are kept.
void App::forget_pictures() {
    images.clear();
    originals.clear();
    avatars.clear();
    images_pending.clear();
    originals_pending.clear();
    avatars_pending.clear();
}

}  // namespace tarnwick::app
