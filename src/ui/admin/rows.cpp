/*
 * Turns the fields of loose JSON rows into typed values, with a missing key, a wrong type and a
 * row that is no object all ending in the same default. row_id builds on int_key and narrow_id,
 * keeping the full number for display and the 32-bit one for actions.
 */
#include "ui/admin/rows.hpp"

#include <limits>

namespace tarnwick::ui::admin {

std::optional<std::int64_t> int_key(const nlohmann::json& row, const char* key) {
    if (!row.is_object()) return std::nullopt;
    auto it = row.find(key);
    if (it == row.end()) return std::nullopt;
    // Tested first because is_number_integer is also true for unsigned values; read as signed, one
    // above the range would wrap to a negative number.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    return std::nullopt;
}

std::string_view text_key(const nlohmann::json& row, const char* key) {
    if (!row.is_object()) return {};
    auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return {};
    // The view points into the row's own string, so copy it if it must outlive the row.
    return it->get_ref<const std::string&>();
}

bool bool_is(const nlohmann::json& row, const char* key, bool value) {
    if (!row.is_object()) return false;
    auto it = row.find(key);
    return it != row.end() && it->is_boolean() && it->get<bool>() == value;
}

std::optional<std::int32_t> narrow_id(std::int64_t id) {
    if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(id);
}

RowId row_id(const nlohmann::json& row, const char* key) {
    RowId r;
    r.shown = int_key(row, key).value_or(0);
    r.target = narrow_id(r.shown);
    return r;
}

}  // namespace tarnwick::ui::admin
