// Start at sign-in under the names the application core uses, and the
// launch-agent property list of the macOS form as a pure function. On this
// platform the item is the desktop's autostart entry.
#pragma once
#include <string>
#include <string_view>

namespace tarnwick::mac {

// Whether the login item exists.
bool autostart_enabled();
// Writes or removes the login item; gives autostart_enabled() afterwards.
bool set_autostart(bool on);

// Bytes turned into text, each ill-formed UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// & then < then > escaped; quotation marks and apostrophes kept.
std::string xml_escape(std::string_view text);

// The launch agent's property list for a bundle identifier and the raw
// bytes of the executable's path.
std::string launch_agent_plist(std::string_view bundle_id, std::string_view executable);

}  // namespace tarnwick::mac
