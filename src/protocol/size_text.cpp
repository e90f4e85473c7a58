// File size text; see size_text.hpp.
#include "protocol/size_text.hpp"

#include <fmt/format.h>

namespace tarnwick::protocol {

// Picks the unit by size and lets fmt round the quotient: 1536 bytes give "2 KB", 1572864 give
// "1.5 MB".
std::string size_text(std::int64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (bytes < 1048576) return fmt::format("{:.0f} KB", static_cast<double>(bytes) / 1024.0);
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1048576.0);
}

}  // namespace tarnwick::protocol
