// The size of a file as shown on its card or list entry. Pure.
#pragma once
#include <cstdint>
#include <string>

namespace tarnwick::protocol {

// "{} B" below 1024 bytes, "{:.0} KB" below 1 MiB, else "{:.1} MB"
// (kilo and mega counted in 1024s).
std::string size_text(std::int64_t bytes);

}  // namespace tarnwick::protocol
