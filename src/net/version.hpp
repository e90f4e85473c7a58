// The application's version, as the user agent and the call diagnostics give it.
#pragma once

namespace tarnwick::net {

inline constexpr const char* k_version = "0.1.30";

}  // namespace tarnwick::net
