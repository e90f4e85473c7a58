// Files to attach: every dropped, pasted or picked file goes through one
// gate with the limits. A picture's preview is read by the decoder thread,
// so a large file never stalls the frame; the attachment waits without it.
#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <system_error>

#include "app/app.hpp"
#include "app/pixels.hpp"
#include "platform/clipboard.hpp"
#include "platform/dialogs.hpp"

namespace tarnwick::app {
namespace {

// Paths from drops, the clipboard and the file dialogs, and pictures held in memory, all end in
// attach, which checks the number of files, then the size, and then appends to the tray. A refusal
// leaves a pending notice and the tray unchanged. Images also send a job to the decoder, carrying
// the attachment's serial. The size limit is 10,485,760 bytes, and a file of exactly that size
// still passes.
constexpr std::uintmax_t k_max_bytes = 10 * 1024 * 1024;

// Local time to the second, used to name pasted pictures; two pastes within one second get the
// same name.
std::string local_stamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

void attach_paths(App& app, Context& ctx, std::vector<std::filesystem::path> paths) {
    for (auto& p : paths) app.attach(ctx, net::Picked{net::Picked::Path{std::move(p)}});
}

}  // namespace

void App::attach(Context&, net::Picked file) {
    if (attachments.size() >= k_tray_files) {
        pending_notice = PendingNotice{fmt::format("{} files at a time is the limit.", k_tray_files), true};
        return;
    }
    // Stays empty when the file system can't tell the size, and the limit below is then skipped.
    std::optional<std::uintmax_t> size;
    if (auto* p = std::get_if<net::Picked::Path>(&file.kind)) {
        std::error_code ec;
        auto n = std::filesystem::file_size(p->path, ec);
        if (!ec) size = n;  // unknown: the upload decides
    } else {
        size = std::get<net::Picked::Memory>(file.kind).bytes.size();
    }
    if (size && *size > k_max_bytes) {
        pending_notice = PendingNotice{fmt::format("File is too large (max {:.1f} MB).", 10.0), true};
        return;
    }
    Attachment entry{std::move(file), std::nullopt, ++preview_serial};
    if (entry.file.mime().starts_with("image/")) {
        job::Preview preview{entry.serial, entry.file.name(), std::nullopt};
        std::string bytes;
        // A file on disk goes to the decoder as a path, so nothing is read here; a picture in
        // memory is copied, because the attachment keeps its own bytes.
        if (auto* p = std::get_if<net::Picked::Path>(&entry.file.kind)) preview.path = p->path;
        else bytes = std::get<net::Picked::Memory>(entry.file.kind).bytes;
        decoder.jobs.send(Job{std::move(preview), std::move(bytes)});
    }
    attachments.push_back(std::move(entry));
}

// An open settings or administrators' page refuses files even with a conversation behind it. A
// room missing from the list gives an empty name, which still counts as success, so callers must
// test the result and not the text.
Result<std::string> App::drop_target() const {
    if (settings_open || admin_open || view.is_home()) return fail("Open a conversation to attach files");
    if (view.is_room()) {
        auto it = std::find_if(rooms.begin(), rooms.end(), [&](const auto& r) { return r.id == view.room; });
        return it == rooms.end() ? std::string() : it->name;
    }
    if (no_dm.contains(view.peer)) return fail("Files can't be sent here");
    return contact_name(view.peer);
}

void App::collect_picked(Context& ctx) {
    auto dropped = ctx.take_dropped_files();
    // Without this return, a frame with no drop on a page that takes no files would set the notice
    // again.
    if (dropped.empty()) return;
    auto target = drop_target();
    if (!target) {
        pending_notice = PendingNotice{target.error(), true};
        return;
    }
    // The target is checked once for the whole drop, but each file passes the limits by itself, so
    // a file that is too large does not stop those after it.
    for (auto& path : dropped) attach(ctx, net::Picked{net::Picked::Path{std::filesystem::path(path)}});
}

// Files on the clipboard win over a picture. True means something was handed to attach, which may
// still refuse it; false means nothing usable was found.
bool App::paste_files(Context& ctx) {
    platform::Clipboard* board = platform::clipboard();
    if (!board) return false;
    if (auto files = board->files()) {
        std::vector<std::filesystem::path> kept;
        for (auto& f : *files) {
            std::error_code ec;
            // Folders and paths that can't be examined are skipped without throwing; if none
            // remain, the picture is tried.
            if (std::filesystem::is_regular_file(f, ec)) kept.push_back(std::move(f));
        }
        if (!kept.empty()) {
            attach_paths(*this, ctx, std::move(kept));
            return true;
        }
    }
    auto picture = board->picture();
    if (!picture || picture->width <= 0 || picture->height <= 0) return false;
    // Four bytes per pixel are needed, so 100 by 50 takes 20,000; a shorter buffer is turned away
    // before the encoder gets it.
    if (picture->rgba.size() < static_cast<std::size_t>(picture->width) * picture->height * 4) return false;
    auto png = png_of(picture->width, picture->height, picture->rgba);
    if (!png) return false;
    attach(ctx, net::Picked{net::Picked::Memory{fmt::format("pasted-{}.png", local_stamp()), "image/png",
                                                std::move(png).value()}});
    return true;
}

void App::pick_files(Context& ctx) {
    auto chosen = platform::open_files({"Attach files", "", {}, true});
    if (chosen) attach_paths(*this, ctx, std::move(*chosen));
}

void App::pick_gallery(Context& ctx, bool videos) {
    platform::OpenFileRequest request{"Attach files", "Pictures", {"png", "jpg", "jpeg", "webp", "gif", "bmp", "heic"},
                                      true};
    // Replaces the whole request, so the picture extensions don't remain in the video filter.
    if (videos) request = {"Attach files", "Videos", {"mp4", "mov", "m4v", "webm", "mkv", "avi"}, true};
    auto chosen = platform::open_files(std::move(request));
    if (chosen) attach_paths(*this, ctx, std::move(*chosen));
}

}  // namespace tarnwick::app
