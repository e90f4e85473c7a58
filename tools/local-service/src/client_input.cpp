/*
 * Turns text from a client into JSON behind a depth check. Both readers run nesting_depth first, a
 * single loop with no recursion, and parse only what passes. read_frame gives the same empty
 * result for every failure, while read_json_body lets the parser throw so that it has a reason to
 * report.
 */
#include "client_input.hpp"

#include <algorithm>

namespace local_service {

std::size_t nesting_depth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char ch : text) {
        // Brackets inside a string do not nest. A backslash shields the character after it, so an
        // escaped quote does not end the string.
        if (in_string) {
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') in_string = false;
            continue;
        }
        if (ch == '"') {
            in_string = true;
        } else if (ch == '[' || ch == '{') {
            deepest = std::max(deepest, ++depth);
            // With a limit of 64 the 65th open bracket ends the scan, so the result is then 65,
            // not the true depth.
            if (deepest > limit) return deepest;
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            // Reached only above zero: a stray closing bracket would otherwise wrap the unsigned
            // depth round to a huge number.
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> read_frame(std::string_view text) {
    if (nesting_depth(text) > k_max_nesting) return std::nullopt;
    nlohmann::json msg = nlohmann::json::parse(text, nullptr, false);
    if (msg.is_discarded() || !msg.is_object()) return std::nullopt;
    auto type = msg.find("type");
    if (type == msg.end() || !type->is_string()) return std::nullopt;
    return msg;
}

std::optional<nlohmann::json> read_json_body(std::string_view text, std::string& error) {
    if (nesting_depth(text) > k_max_nesting) {
        error = "The body nests deeper than " + std::to_string(k_max_nesting) + " levels.";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = std::string("Malformed JSON: ") + e.what();
        return std::nullopt;
    }
}

}  // namespace local_service
