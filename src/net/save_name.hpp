// Where a downloaded file is written. A name that comes from the service is
// never used as a path as it stands: its directory parts are dropped, and a
// name that would still leave the chosen folder is refused.
#pragma once
#include "base/result.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick::net {

// The last part of `name` after any "/" or "\", without control or
// bidirectional control characters; empty when nothing usable is left ("",
// ".", "..").
std::string safe_file_name(std::string_view name);

// The file to write: `chosen` itself when it is not a folder (the user picked
// that file); inside a folder, the service's name made safe. A failure text
// ("Could not save: {}") when no safe file is left.
Result<std::filesystem::path> save_target(const std::filesystem::path& chosen, std::string_view service_name);

}  // namespace tarnwick::net
