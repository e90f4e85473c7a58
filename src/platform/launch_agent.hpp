// The start-at-sign-in item in its macOS form, a launch agent's property
// list, as a pure function; on this platform the item itself is the
// desktop's autostart entry (platform/autostart.hpp).
#pragma once
#include <string>
#include <string_view>

namespace tarnwick::platform::autostart {

// Bytes turned into text, each ill-formed UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// & then < then > escaped; quotation marks and apostrophes kept.
std::string xml_escape(std::string_view text);

// The launch agent's property list for a bundle identifier and the raw
// bytes of the executable's path.
std::string launch_agent_plist(std::string_view bundle_id, std::string_view executable);

}  // namespace tarnwick::platform::autostart
