// The clipboard through GTK on the GLib loop thread: GTK's waits run a
// nested loop there while the owner answers, and the caller waits at most
// a bounded time for the result.
#include "platform/clipboard.hpp"

#include "base/log.hpp"
#include "platform/linux/glib_loop.hpp"
#include "platform/linux/gtk_start.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

namespace tarnwick::platform {
namespace {

using namespace std::chrono_literals;
// Long enough for a busy owner to answer, short enough that a hung one
// doesn't hold the frame for long.
constexpr auto k_limit = 2s;

using Files = std::optional<std::vector<std::filesystem::path>>;
using Picture = std::optional<ClipboardPicture>;

// Loop thread only.
GtkClipboard* gtk_clipboard() {
    if (auto why = glib::ensure_gtk()) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true)) log::get("platform")->info("no clipboard: {}", *why);
        return nullptr;
    }
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

Files read_files() {
    GtkClipboard* board = gtk_clipboard();
    if (!board) return std::nullopt;
    gchar** uris = gtk_clipboard_wait_for_uris(board);
    if (!uris) return std::nullopt;
    std::vector<std::filesystem::path> out;
    for (gchar** u = uris; *u; ++u) {
        // Only local files can be attached; other URIs are skipped.
        gchar* name = g_filename_from_uri(*u, nullptr, nullptr);
        if (!name) continue;
        out.emplace_back(name);
        g_free(name);
    }
    g_strfreev(uris);
    return out;
}

Picture read_picture() {
    GtkClipboard* board = gtk_clipboard();
    if (!board) return std::nullopt;
    GdkPixbuf* pixbuf = gtk_clipboard_wait_for_image(board);
    if (!pixbuf) return std::nullopt;
    Picture out;
    if (gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        GdkPixbuf* with_alpha = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
        if (with_alpha) {
            int w = gdk_pixbuf_get_width(with_alpha);
            int h = gdk_pixbuf_get_height(with_alpha);
            int stride = gdk_pixbuf_get_rowstride(with_alpha);
            const guchar* px = gdk_pixbuf_read_pixels(with_alpha);
            ClipboardPicture p;
            p.width = w;
            p.height = h;
            p.rgba.resize(static_cast<std::size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y)
                std::copy_n(px + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(w) * 4,
                            p.rgba.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
            out = std::move(p);
            g_object_unref(with_alpha);
        }
    }
    g_object_unref(pixbuf);
    return out;
}

class GtkBoard final : public Clipboard {
public:
    Files files() override {
        return glib::call<Files>(read_files, k_limit).value_or(std::nullopt);
    }
    Picture picture() override {
        return glib::call<Picture>(read_picture, k_limit).value_or(std::nullopt);
    }
};

bool display_present() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

Clipboard* installed = nullptr;

}  // namespace

Clipboard* clipboard() {
    if (installed) return installed;
    if (!display_present()) return nullptr;
    static GtkBoard board;
    return &board;
}

void set_clipboard(Clipboard* c) { installed = c; }

}  // namespace tarnwick::platform
