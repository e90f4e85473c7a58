/*
 * Judges a link by its scheme and by the slashes a web address needs, giving the first reason
 * against it.
 */
#include "base/link_rule.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace tarnwick {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> link_refusal(std::string_view url) {
    static constexpr std::array<std::string_view, 3> allowed = {"http", "https", "mailto"};
    if (url.empty()) return "empty link";
    // Unsigned, so UTF-8 bytes from 0x80 up do not turn negative and count as control characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return "control character in the link";
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "no scheme";
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        // The scheme must begin with a letter: "h2:" gets past this test, "2h:" does not.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (!scheme.empty() && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return "no scheme";
        // Lowered so that "HTTPS:" matches the list.
        scheme.push_back(lower(c));
    }
    if (std::find(allowed.begin(), allowed.end(), scheme) == allowed.end()) return "scheme not allowed: " + scheme;
    if (scheme != "mailto" && !url.substr(colon + 1).starts_with("//")) return "no host";
    return std::nullopt;
}

}  // namespace tarnwick
