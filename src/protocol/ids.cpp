// numeric_id and username_shape_ok: byte-exact, with std::from_chars on the
// digits so no blank, second sign or trailing junk slips through.
#include "protocol/ids.hpp"

#include <charconv>

namespace tarnwick::protocol {

std::optional<std::int32_t> numeric_id(std::string_view id) {
    if (id.size() < 3 || id.substr(0, 3) != "db-") return std::nullopt;
    std::string_view rest = id.substr(3);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty()) return std::nullopt;
    for (char c : rest) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude);
    if (ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    if (negative) {
        if (magnitude > 2147483648ULL) return std::nullopt;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude > 2147483647ULL) return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

bool username_shape_ok(std::string_view name) {
    // Every allowed character is one ASCII byte and any other byte fails, so
    // counting bytes here gives the same answer as counting characters.
    if (name.size() < 3 || name.size() > 24) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace tarnwick::protocol
