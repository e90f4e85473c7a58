// The autostart entry on disk. A program path that is not UTF-8 cannot be
// named in a desktop entry, so none is written for it.
#include "platform/autostart.hpp"

#include <glib.h>

#include <system_error>

#include "platform/files.hpp"
#include "platform/folders.hpp"

namespace tarnwick::platform::autostart {

std::string exec_argument(std::string_view arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';  // a lone % would start a field code
        quoted += c;
    }
    quoted += '"';
    // The key file unescapes a value before the launcher reads its quoting.
    std::string out;
    for (char c : quoted) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string desktop_entry(std::string_view name, std::string_view executable) {
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + std::string(name) + "\n";
    text += "Exec=" + exec_argument(executable) + "\n";
    text += "Terminal=false\n";
    return text;
}

std::optional<std::filesystem::path> entry_path(std::string_view app_id) {
    auto home = config_home();
    if (!home) return std::nullopt;
    return *home / "autostart" / (std::string(app_id) + ".desktop");
}

bool enabled(std::string_view app_id) {
    auto path = entry_path(app_id);
    if (!path) return false;
    std::error_code ec;
    return std::filesystem::exists(*path, ec);
}

bool set(std::string_view app_id, std::string_view name, bool on) {
    auto path = entry_path(app_id);
    if (!path) return false;
    std::error_code ec;
    if (!on) {
        std::filesystem::remove(*path, ec);
        return enabled(app_id);
    }
    auto exe = executable_path();
    if (!exe) return enabled(app_id);
    std::string exe_text = exe->string();
    if (!g_utf8_validate(exe_text.data(), static_cast<gssize>(exe_text.size()), nullptr)) return enabled(app_id);

    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) return enabled(app_id);
    if (write_file_atomically(*path, desktop_entry(name, exe_text))) {
        // A half-made entry must not pass for "on": remove whatever is there.
        std::filesystem::remove(*path, ec);
    }
    return enabled(app_id);
}

}  // namespace tarnwick::platform::autostart
