// The file dialogs through GTK's native chooser (the desktop portal's when
// there is one), run on the GLib loop thread while the caller waits.
#include "platform/dialogs.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

#include "base/log.hpp"
#include "platform/linux/glib_loop.hpp"
#include "platform/linux/gtk_start.hpp"

namespace tarnwick::platform {

namespace {

// Guards hooks, which may be replaced while another thread opens a dialog.
std::mutex hook_mutex;
Dialogs hooks;

// Returns a copy so that a hook runs without the lock held and may itself call use_dialogs().
Dialogs current() {
    std::lock_guard lock(hook_mutex);
    return hooks;
}

// Patterns match case-sensitively: both spellings of each extension.
void add_patterns(GtkFileFilter* filter, const std::string& ext) {
    // "Png" adds *.png and *.PNG. The loop takes unsigned char because tolower and toupper are
    // undefined for negative values, which plain char can give for non-ASCII bytes.
    std::string lower, upper;
    for (unsigned char c : ext) {
        lower += static_cast<char>(std::tolower(c));
        upper += static_cast<char>(std::toupper(c));
    }
    gtk_file_filter_add_pattern(filter, ("*." + lower).c_str());
    gtk_file_filter_add_pattern(filter, ("*." + upper).c_str());
}

// GTK's chooser picks or remembers a size of its own, which can be larger
// than a small screen (its buttons then out of reach): each one is held
// within the work area of the monitor under the pointer, where it opens.
gboolean fit_to_screen(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    // The hook sees every widget being realized, with the widget itself in values[0], hence the
    // type test below. Returning FALSE would remove the hook, so even the early exits return TRUE.
    if (count < 1) return TRUE;
    auto* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_FILE_CHOOSER_DIALOG(object)) return TRUE;
    GtkWindow* window = GTK_WINDOW(object);
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkMonitor* monitor = nullptr;
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
        int x = 0, y = 0;
        gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
        monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) return TRUE;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    GdkGeometry hints{};
    // At least 1, so that an empty work area still gives a usable limit.
    hints.max_width = std::max(1, area.width);
    hints.max_height = std::max(1, area.height);
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MAX_SIZE);
    int width = 0, height = 0;
    gtk_window_get_default_size(window, &width, &height);
    // A chooser of 1400x1000 on a 1280x700 work area becomes 1280x700. An unset size is reported
    // as -1, which the minimum keeps, so it stays unset.
    gtk_window_set_default_size(window, std::min(width, hints.max_width), std::min(height, hints.max_height));
    return TRUE;  // stays for the next dialog
}

bool gtk_ready() {
    if (auto why = glib::ensure_gtk()) {
        log::get("platform")->warn("no file dialog: {}", *why);
        return false;
    }
    // The static makes this one hook for the whole process, however many dialogs are opened.
    static const gulong hook = g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0,
                                                          fit_to_screen, nullptr, nullptr);
    (void)hook;
    return true;
}

// Loop thread only.
std::optional<std::vector<std::filesystem::path>> run_open(const OpenFileRequest& request) {
    if (!gtk_ready()) return std::nullopt;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(request.title.c_str(), nullptr,
                                                               GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), request.several);
    // Without extensions no filter is added, and the chooser shows all files.
    if (!request.extensions.empty()) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, request.filter_name.c_str());
        for (const auto& ext : request.extensions) add_patterns(filter, ext);
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);  // takes the filter
    }
    std::optional<std::vector<std::filesystem::path>> chosen;
    // Runs a nested loop until the user answers; any response but ACCEPT leaves chosen unset.
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        chosen.emplace();
        // Both the list and its strings are ours to free. Files without a local path are missing
        // from it, so it can be empty even after ACCEPT.
        GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* n = names; n; n = n->next) {
            chosen->emplace_back(static_cast<char*>(n->data));
            g_free(n->data);
        }
        g_slist_free(names);
        // An accepted answer from here thus holds at least one path, and no usable file looks the
        // same as a cancel.
        if (chosen->empty()) chosen.reset();
    }
    g_object_unref(dialog);
    return chosen;
}

// Loop thread only.
std::optional<std::filesystem::path> run_save(const SaveFileRequest& request) {
    if (!gtk_ready()) return std::nullopt;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(request.title.c_str(), nullptr,
                                                               GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    // The dialog itself asks before an existing file is chosen.
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), request.suggested_name.c_str());
    std::optional<std::filesystem::path> chosen;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        // Null when the chosen place has no local path, which then counts as no choice.
        if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            chosen = std::filesystem::path(name);
            g_free(name);
        }
    }
    g_object_unref(dialog);
    return chosen;
}

// The user may take as long as they like; the frame waits.
constexpr auto k_patience = std::chrono::hours(24);

}  // namespace

std::optional<std::vector<std::filesystem::path>> open_files(OpenFileRequest request) {
    // A hook replaces GTK entirely and runs on the caller's own thread.
    if (auto hook = current().open) return hook(request);
    using Answer = std::optional<std::vector<std::filesystem::path>>;
    // The request is captured by value, so the closure doesn't depend on this call's stack. The
    // outer optional is empty when the loop gave no answer in time, which is reported like a
    // cancel.
    auto answer = glib::call<Answer>([request] { return run_open(request); }, k_patience);
    return answer ? *answer : std::nullopt;
}

std::optional<std::filesystem::path> open_file(OpenFileRequest request) {
    request.several = false;
    auto chosen = open_files(std::move(request));
    // The emptiness test matters for hooks, which may return an empty list; front() on that would
    // be undefined.
    if (!chosen || chosen->empty()) return std::nullopt;
    return chosen->front();
}

std::optional<std::filesystem::path> save_file(const SaveFileRequest& request) {
    if (auto hook = current().save) return hook(request);
    using Answer = std::optional<std::filesystem::path>;
    auto answer = glib::call<Answer>([request] { return run_save(request); }, k_patience);
    return answer ? *answer : std::nullopt;
}

Dialogs use_dialogs(Dialogs dialogs) {
    // After the swap, dialogs holds the previous hooks, so the caller can put them back later.
    std::lock_guard lock(hook_mutex);
    std::swap(hooks, dialogs);
    return dialogs;
}

}  // namespace tarnwick::platform
