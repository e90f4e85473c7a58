// The text rules of a notification: the body cut to its first 140
// characters, "Sent an attachment" for a blank one, and titles and bodies
// made valid UTF-8 (the bus refuses anything else).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick::notify {

inline constexpr std::size_t max_body_chars = 140;  // Unicode scalar values

std::string valid_text(std::string_view text);
std::string cut_body(std::string_view body);

}  // namespace tarnwick::notify
