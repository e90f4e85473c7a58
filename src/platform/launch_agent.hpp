// The start-at-sign-in item in its macOS form, a launch agent's property
// list, as a pure function; on this platform the item itself is the
// desktop's autostart entry (platform/autostart.hpp).
#pragma once
#include <string>
#include <string_view>

namespace tarnwick::platform::autostart {

// & then < then > escaped; quotation marks and apostrophes kept.
std::string xml_escape(std::string_view text);

// The launch agent's property list for a bundle identifier and the raw
// bytes of the executable's path (repaired as UTF-8, then XML-escaped).
std::string launch_agent_plist(std::string_view bundle_id, std::string_view executable);

}  // namespace tarnwick::platform::autostart
