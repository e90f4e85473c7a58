// The application's identity and build-fixed values: the names that pick its
// folders and files on disk, and the service it talks to by default.
#pragma once
#include <string_view>

namespace tarnwick::config {

// Reverse-domain identity: qualifier, organisation, application.
inline constexpr std::string_view qualifier = "app";
inline constexpr std::string_view organisation = "Tarnwick";
inline constexpr std::string_view application = "Tarnwick";
// Names the login item / autostart entry and labels it.
inline constexpr std::string_view application_id = "app.tarnwick.Tarnwick";
// The per-user configuration folder's name on a freedesktop system.
inline constexpr std::string_view config_folder = "tarnwick";

inline constexpr std::string_view default_base_url = "https://chat.tarnwick.app";

}  // namespace tarnwick::config
