// The open-file dialog through GTK's native chooser (the desktop portal's
// when there is one), run on the GLib loop thread while the caller waits.
#include "platform/file_dialog.hpp"

#include <gtk/gtk.h>

#include <cctype>
#include <chrono>
#include <mutex>

#include "lib/log.hpp"
#include "platform/linux/glib_loop.hpp"

namespace tarnwick::platform {

namespace {

std::mutex hook_mutex;
FileDialog hook;

// Patterns match case-sensitively: both spellings of each extension.
void add_patterns(GtkFileFilter* filter, const std::string& ext) {
    std::string lower, upper;
    for (unsigned char c : ext) {
        lower += static_cast<char>(std::tolower(c));
        upper += static_cast<char>(std::toupper(c));
    }
    gtk_file_filter_add_pattern(filter, ("*." + lower).c_str());
    gtk_file_filter_add_pattern(filter, ("*." + upper).c_str());
}

// Loop thread only.
std::optional<std::filesystem::path> run_dialog(const OpenFileRequest& request) {
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
        log::get("platform")->warn("no file dialog: GTK could not open the display");
        return std::nullopt;
    }
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(request.title.c_str(), nullptr,
                                                               GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter_name.c_str());
    for (const auto& ext : request.extensions) add_patterns(filter, ext);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);  // takes the filter
    std::optional<std::filesystem::path> chosen;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            chosen = std::filesystem::path(name);
            g_free(name);
        }
    }
    g_object_unref(dialog);
    return chosen;
}

}  // namespace

std::optional<std::filesystem::path> open_file(const OpenFileRequest& request) {
    FileDialog replaced;
    {
        std::lock_guard lock(hook_mutex);
        replaced = hook;
    }
    if (replaced) return replaced(request);
    using Answer = std::optional<std::filesystem::path>;
    // The user may take as long as they like; the frame waits.
    auto answer = glib::call<Answer>([request] { return run_dialog(request); }, std::chrono::hours(24));
    return answer ? *answer : std::nullopt;
}

FileDialog use_file_dialog(FileDialog dialog) {
    std::lock_guard lock(hook_mutex);
    std::swap(hook, dialog);
    return dialog;
}

}  // namespace tarnwick::platform
