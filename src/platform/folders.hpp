// Per-user folders and the running program's file, from the environment the
// desktop gives us. Never creates anything; nothing when a folder can't be named.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace tarnwick::platform {

// $HOME when set and not empty.
std::optional<std::filesystem::path> home_dir();

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::optional<std::filesystem::path> config_home();

// $XDG_CACHE_HOME when it is an absolute path, else $HOME/.cache.
std::optional<std::filesystem::path> cache_home();

// The application's own configuration folder: config_home()/folder.
std::optional<std::filesystem::path> app_config_dir(std::string_view folder);

// The file of the running program (/proc/self/exe), links resolved.
std::optional<std::filesystem::path> executable_path();

}  // namespace tarnwick::platform
