// The small text rules the actions and the event handler share: trimming,
// user-name normalising and the trimmed base URL.
// Pure; never fail.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/text_fold.hpp"

namespace tarnwick::app {

inline std::string trimmed(std::string_view text) { return std::string(protocol::trim(text)); }

inline std::string without_leading_at(std::string_view text) {
    while (!text.empty() && text.front() == '@') text.remove_prefix(1);
    return std::string(text);
}

// Trimmed once, then every leading "@" removed: "@ ada" keeps its blank.
inline std::string normalised_username(std::string_view text) { return without_leading_at(protocol::trim(text)); }

inline std::string unicode_lower(std::string_view text) { return protocol::lower(text); }

// A person's name as shown: the service sends an empty one for an account
// that has been deleted.
inline constexpr std::string_view k_deleted_user = "Deleted user";
inline std::string name_or_deleted(std::string_view name) {
    return protocol::trim(name).empty() ? std::string(k_deleted_user) : std::string(name);
}
// A person after an "@", as the task rows name them; a deleted account reads
// "Deleted user", which is nobody's handle.
inline std::string at_person(std::string_view name) {
    return name == k_deleted_user ? std::string(name) : "@" + std::string(name);
}

// The base URL without its trailing "/" characters.
inline std::string trimmed_base_url(std::string_view url) {
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    return std::string(url);
}

}  // namespace tarnwick::app
