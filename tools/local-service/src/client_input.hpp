// Reading what a client sends: a live frame or a JSON body becomes a JSON
// value only when it nests no deeper than k_max_nesting, checked by a flat
// scan before the parser runs. Copying and writing a value recurse once per
// level, so a bounded depth keeps every later step's stack bounded too.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace local_service {

// Far above what any client message holds (call signals nest a few levels)
// and under the client's own reader's limit, so a relayed value still reads.
inline constexpr std::size_t k_max_nesting = 64;

// The deepest nesting of arrays and objects in the text, strings skipped;
// stops counting once past `limit`.
std::size_t nesting_depth(std::string_view text, std::size_t limit = k_max_nesting);

// A live frame: a JSON object with a string "type", or none.
std::optional<nlohmann::json> read_frame(std::string_view text);

// A JSON document of a request body, or none with the reason in `error`.
std::optional<nlohmann::json> read_json_body(std::string_view text, std::string& error);

}  // namespace local_service
