// Start at sign-in through a freedesktop autostart entry,
// $XDG_CONFIG_HOME/autostart/<id>.desktop, that runs this program. The
// file's existence is the setting. Nothing is logged; every outcome is the
// truth of the file's existence afterwards.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::platform::autostart {

// Nothing when no configuration folder can be named (no HOME, no XDG).
std::optional<std::filesystem::path> entry_path(std::string_view app_id);

// The entry exists (a symbolic link counts by its target).
bool enabled(std::string_view app_id);

// Writes (with the running program's path) or removes the entry, then
// gives enabled(): what really holds.
bool set(std::string_view app_id, std::string_view name, bool on);

// One argument of an Exec= line, quoted so a launcher reads it back as
// exactly `arg`: double quotes with \ " ` $ escaped, % doubled, then the
// key file's own escapes for \ and control characters.
std::string exec_argument(std::string_view arg);

// The whole entry's text for a program path (UTF-8).
std::string desktop_entry(std::string_view name, std::string_view executable);

}  // namespace tarnwick::platform::autostart
