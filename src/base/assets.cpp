#include "base/assets.hpp"

namespace tarnwick::assets::detail {
struct Row {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};
extern const Row k_rows[];
extern const std::size_t k_row_count;
}  // namespace tarnwick::assets::detail

namespace tarnwick::assets {

std::span<const unsigned char> bytes(std::string_view name) {
    for (std::size_t i = 0; i < detail::k_row_count; ++i) {
        const auto& row = detail::k_rows[i];
        if (name == row.name) return {row.begin, static_cast<std::size_t>(row.end - row.begin)};
    }
    return {};
}

}  // namespace tarnwick::assets
