/*
 * Loads GTK and initialises it once: the result of the initialisation is kept in a static, while
 * the library load is asked for again on each call.
 */
#include "platform/linux/gtk_start.hpp"

#include "base/lazy/lazy.hpp"

#include <gtk/gtk.h>

namespace tarnwick::platform::glib {

std::optional<std::string> ensure_gtk() {
    if (auto error = lazy::open(lazy::Library::gtk)) return error;
    static std::optional<bool> ok;
    if (!ok) {
        gtk_disable_setlocale();  // the process's locale is not GTK's to change
        ok = gtk_init_check(nullptr, nullptr) != FALSE;
    }
    if (!*ok) return std::string("GTK could not open the display");
    return std::nullopt;
}

}  // namespace tarnwick::platform::glib
