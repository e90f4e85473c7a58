#pragma once

#include <optional>
#include <string>

namespace tarnwick::lazy {

// Opens libvips and starts it, once for the process; nullopt when it is
// ready, else why not. The window's start-up calls it on a thread so the
// first frame's icons find it ready.
std::optional<std::string> start_vips();

}  // namespace tarnwick::lazy
