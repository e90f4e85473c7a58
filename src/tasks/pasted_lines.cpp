/*
 * Cuts pasted text into lines and reduces them to bare task texts. tasks_of_lines hands a line to
 * strip_bullet, which peels marks off the front in a fixed order: a run of bullets, then one empty
 * check box, then one number.
 */
#include "tasks/pasted_lines.hpp"

#include "protocol/text_fold.hpp"

namespace tarnwick::tasks {
namespace {

constexpr std::string_view k_bullet = "\xE2\x80\xA2";  // U+2022

bool starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string_view trim_start(std::string_view s) {
    const std::string_view t = protocol::trim(s);
    // trim cuts both ends, so only the start of its result is used: the distance to it is dropped
    // from s and the tail stays.
    return t.empty() ? t : s.substr(static_cast<std::size_t>(t.data() - s.data()));
}

}  // namespace

std::string strip_bullet(std::string_view line) {
    std::string_view s = protocol::trim(line);
    for (;;) {
        if (!s.empty() && (s.front() == '*' || s.front() == '-')) s.remove_prefix(1);
        else if (starts(s, k_bullet)) s.remove_prefix(k_bullet.size());
        else break;
    }
    s = trim_start(s);
    if (starts(s, "[ ]")) s.remove_prefix(3);
    else if (starts(s, "[]")) s.remove_prefix(2);
    // "12) Milk" has two digits and loses three characters; "12 eggs" keeps its number, as no mark
    // follows the digits.
    std::size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
    if (digits > 0 && digits < s.size() && (s[digits] == ')' || s[digits] == '.')) s.remove_prefix(digits + 1);
    return std::string(protocol::trim(s));
}

std::vector<std::string> tasks_of_lines(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (std::string task = strip_bullet(line); !task.empty()) out.push_back(std::move(task));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

}  // namespace tarnwick::tasks
