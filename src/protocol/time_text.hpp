// Times as the service writes them (RFC 3339) and the date and time texts
// shown for records: a file's share date, a task comment's time. Local time
// follows the process's time zone (TZ). Pure apart from reading the clock
// where a function says so.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::protocol {

using UtcTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// "2025-03-01T10:00:00+01:00", with an optional fraction of up to nine
// digits, "Z" for a zero offset; "t", "z" and a space in place of "T" are
// accepted as RFC 3339 allows. Anything else, the empty text included, gives
// none.
std::optional<UtcTime> parse_rfc3339(std::string_view text);

// A shared file's date in local time, "%Y. %m. %d." ("2025. 03. 01.");
// empty when `created_at` does not read.
std::string file_date_text(std::string_view created_at);

// A task comment's time in local time: "%H:%M" when it falls on the local
// day of `now`, otherwise "%-d %b" ("5 Mar", English month names); empty
// when `created_at` does not read.
std::string comment_time_text(std::string_view created_at, std::chrono::system_clock::time_point now);
std::string comment_time_text(std::string_view created_at);  // now = the clock

}  // namespace tarnwick::protocol
