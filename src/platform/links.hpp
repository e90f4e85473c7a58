// Handing a link to the desktop's opener program (xdg-open on Linux): the
// program gets the URL as its one argument, never through a shell, and its
// process is reaped in the background. Decides nothing about which links
// are safe: the caller does.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace tarnwick::platform {

inline constexpr const char* default_link_opener = "xdg-open";

// Starts `program url` and returns at once; the failure text when the
// program could not be started. `ended_badly`, when given, is called from
// the reaping thread with a text when the program ends with a failure (an
// opener that found no browser).
std::optional<std::string> start_opener(const std::string& program, const std::string& url,
                                        std::function<void(std::string)> ended_badly = {});

}  // namespace tarnwick::platform
