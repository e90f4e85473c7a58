#include "base/lazy/lazy.hpp"

#include "base/log.hpp"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include <fmt/format.h>

// One per library, written by cmake/lazy.cmake: the functions' names, the
// slots their stubs jump through, and how many.
extern "C" {
struct tw_lazy_table {
    const char* const* names;
    void** slots;
    unsigned long count;
};
#define TW_LAZY_TABLE(id) extern __attribute__((visibility("hidden"))) tw_lazy_table tw_lazy_table_##id;
TW_LAZY_TABLE(vips)
TW_LAZY_TABLE(gstreamer)
TW_LAZY_TABLE(portaudio)
TW_LAZY_TABLE(gtk)
TW_LAZY_TABLE(notify)
TW_LAZY_TABLE(fribidi)
TW_LAZY_TABLE(harfbuzz)
TW_LAZY_TABLE(fontconfig)
TW_LAZY_TABLE(curl)
#undef TW_LAZY_TABLE
__attribute__((visibility("hidden"))) void tw_lazy_bind(const tw_lazy_table* table) noexcept;
}

namespace tarnwick::lazy {
namespace {

struct Entry {
    Library library;
    std::string_view name;
    std::vector<std::string> files;  // by soname; the first ones load the later ones' dependencies
    tw_lazy_table* table;
};

const std::array<Entry, 9>& entries() {
    static const std::array<Entry, 9> e{{
        {Library::vips, "libvips", {"libvips.so.42"}, &tw_lazy_table_vips},
        {Library::gstreamer,
         "GStreamer",
         {"libgstreamer-1.0.so.0", "libgstapp-1.0.so.0", "libgstrtp-1.0.so.0", "libgstsdp-1.0.so.0",
          "libgstwebrtc-1.0.so.0"},
         &tw_lazy_table_gstreamer},
        {Library::portaudio, "PortAudio", {"libportaudio.so.2"}, &tw_lazy_table_portaudio},
        {Library::gtk, "GTK", {"libgtk-3.so.0", "libgdk-3.so.0", "libgdk_pixbuf-2.0.so.0"}, &tw_lazy_table_gtk},
        {Library::notify, "libnotify", {"libnotify.so.4"}, &tw_lazy_table_notify},
        {Library::fribidi, "FriBidi", {"libfribidi.so.0"}, &tw_lazy_table_fribidi},
        {Library::harfbuzz, "HarfBuzz", {"libharfbuzz.so.0"}, &tw_lazy_table_harfbuzz},
        {Library::fontconfig, "Fontconfig", {"libfontconfig.so.1"}, &tw_lazy_table_fontconfig},
        {Library::curl, "libcurl", {"libcurl.so.4"}, &tw_lazy_table_curl},
    }};
    return e;
}

struct State {
    std::mutex mutex;
    std::atomic<bool> open{false};
    bool tried = false;
    std::optional<std::string> error;
    std::vector<std::string> files;  // the test hook's; empty: the entry's
};

State& state(Library library) {
    static std::array<State, 9> states;
    return states[static_cast<std::size_t>(library)];
}

const Entry& entry(Library library) { return entries()[static_cast<std::size_t>(library)]; }

std::optional<std::string> load(const Entry& e, const std::vector<std::string>& files) {
    std::vector<void*> handles;
    auto close_all = [&] {
        for (auto it = handles.rbegin(); it != handles.rend(); ++it) dlclose(*it);
    };
    for (const auto& file : files) {
        // Lazy binding, as the loader does at exec: binding every function
        // now touches the relocations of the whole dependency tree (libvips
        // brings poppler, x265, ImageMagick ...), some 5 MiB of pages.
        void* h = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!h) {
            const char* why = dlerror();
            close_all();
            return fmt::format("{} is not installed ({})", e.name, why ? why : file);
        }
        handles.push_back(h);
    }
    const tw_lazy_table& t = *e.table;
    std::vector<void*> found(t.count);
    for (unsigned long i = 0; i < t.count; ++i) {
        for (void* h : handles)
            if ((found[i] = dlsym(h, t.names[i]))) break;
        if (!found[i]) {
            close_all();
            return fmt::format("{} is too old: it has no {}", e.name, t.names[i]);
        }
    }
    // Every stub jumps through its slot without a lock; a slot is one
    // aligned word, so a racing call sees the resolver or the function.
    for (unsigned long i = 0; i < t.count; ++i) __atomic_store_n(&t.slots[i], found[i], __ATOMIC_RELEASE);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> open(Library library) {
    State& s = state(library);
    if (s.open.load(std::memory_order_acquire)) return std::nullopt;
    std::lock_guard lock(s.mutex);
    if (s.open.load(std::memory_order_relaxed)) return std::nullopt;
    if (s.tried) return s.error;
    s.tried = true;
    const Entry& e = entry(library);
    s.error = load(e, s.files.empty() ? e.files : s.files);
    if (s.error) {
        log::get("lazy")->warn("{}", *s.error);
        return s.error;
    }
    log::get("lazy")->debug("{} opened", e.name);
    s.open.store(true, std::memory_order_release);
    return std::nullopt;
}

bool is_open(Library library) { return state(library).open.load(std::memory_order_acquire); }

std::vector<Library> all() {
    std::vector<Library> out;
    for (const auto& e : entries()) out.push_back(e.library);
    return out;
}

std::string_view name(Library library) { return entry(library).name; }

namespace test {
void open_from(Library library, std::vector<std::string> files) {
    State& s = state(library);
    std::lock_guard lock(s.mutex);
    s.files = std::move(files);
    s.tried = false;
    s.error.reset();
    s.open.store(false, std::memory_order_release);
}
}  // namespace test

}  // namespace tarnwick::lazy

void tw_lazy_bind(const tw_lazy_table* table) noexcept {
    using namespace tarnwick::lazy;
    for (const auto& e : entries()) {
        if (e.table != table) continue;
        if (auto error = open(e.library)) {
            // Its subsystem should have asked open() first and stopped.
            tarnwick::log::get("lazy")->critical("a function of {} was called without it: {}", e.name, *error);
            std::abort();
        }
        return;
    }
    std::abort();
}
