// The emoji picture keys: every emoji sequence the service has a picture for,
// as "1f44d" or "1f468-200d-1f4bb" (lower-case hex code points joined by "-",
// U+FE0F left out), sorted by bytes. Generated at build time from Unicode's
// emoji-test.txt (tools/gen-emoji); never typed by hand.
#pragma once
#include <span>
#include <string_view>

namespace tarnwick::rich {

std::span<const std::string_view> emoji_keys();

}  // namespace tarnwick::rich
