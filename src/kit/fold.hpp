// A running fingerprint of what a result kept between frames was made of:
// the result is made again only when the fingerprint changes. Folding a
// list costs far less than what is made from it (names formatted, lowered,
// sorted), but it is still read whole each frame.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::ui::kit {

struct Fold {
    std::uint64_t value = 0xcbf29ce484222325ull;

    void add(std::uint64_t v) { value = (value ^ v) * 0x100000001b3ull + (value >> 29); }
    void add(std::string_view s) {
        add(static_cast<std::uint64_t>(std::hash<std::string_view>{}(s)));
        add(static_cast<std::uint64_t>(s.size()));
    }
    void add(const std::optional<std::string>& s) {
        add(static_cast<std::uint64_t>(s.has_value()));
        if (s) add(std::string_view(*s));
    }
};

}  // namespace tarnwick::ui::kit
