// Which links may leave the program: http, https and mailto only, so text
// from a message can never start a local program or open a local file. The
// rich text and the link opener both ask here.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Nothing when `url` may be opened; otherwise why not.
std::optional<std::string> link_refusal(std::string_view url);

}  // namespace tarnwick
