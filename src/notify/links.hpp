// Opening links in the default browser. Only http, https and mailto links
// leave the program; anything else is refused with a log line, so text from
// a message can never start a local program or open a local file.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/link_rule.hpp"

namespace tarnwick::notify {

using tarnwick::link_refusal;

// Opens `url` with the desktop's opener and returns at once; failures and
// refusals are logged only.
void open_in_browser(std::string_view url);
// As above; `failed` is also told why, on the calling thread when the opener
// could not start, else on the opener's reaping thread once it ends with a
// failure (no browser to open).
void open_in_browser(std::string_view url, std::function<void(std::string)> failed);

// The program that opens links (xdg-open unless replaced); tests point it at
// a recorder. Returns the previous one.
std::string set_link_opener(std::string program);

}  // namespace tarnwick::notify
