// Reading the rows the service gives the administration lists: loose JSON
// objects whose keys may be missing or of another type. Nothing here fails:
// a key that does not read gives the caller's default.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarnwick::ui::admin {

// A signed 64-bit integer: a JSON integer that fits; floating-point numbers
// and unsigned values above the signed range count as absent.
std::optional<std::int64_t> int_key(const nlohmann::json& row, const char* key);
// The string at `key`, or the empty text.
std::string_view text_key(const nlohmann::json& row, const char* key);
// The key holds exactly this boolean.
bool bool_is(const nlohmann::json& row, const char* key, bool value);

// A row's id as shown (0 when absent) and as actions pass it on: an id that
// does not fit 32 bits names no account or room, so its actions are off
// rather than aimed at whatever the wrapped number would be.
struct RowId {
    std::int64_t shown = 0;
    std::optional<std::int32_t> target;
};
RowId row_id(const nlohmann::json& row, const char* key);
std::optional<std::int32_t> narrow_id(std::int64_t id);

}  // namespace tarnwick::ui::admin
