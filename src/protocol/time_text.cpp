// RFC 3339 reading and the local date texts; see time_text.hpp.
#include "protocol/time_text.hpp"

#include <date/date.h>
#include <fmt/format.h>

#include <ctime>
#include <sstream>

namespace tarnwick::protocol {
namespace {

// Reads RFC 3339 texts into UTC time points and turns them into short local date texts.
// parse_rfc3339 checks the shape by position, unifies the separator and zone letters, and leaves
// the field values to the date library; local_tm_of then passes the result to the C library's zone
// conversion. Both text functions build on that and answer a failure with an empty text. digits_at
// indexes without a bounds check, so the length must be tested before it is called.
bool digits_at(std::string_view s, std::initializer_list<std::size_t> at) {
    for (auto i : at)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The date library reads fields of fewer digits too ("2025-3-1"); RFC 3339
// fixes their width, so the shape is checked first.
bool shaped_like_rfc3339(std::string_view s) {
    // The shortest full form, "2025-03-01T10:00:00Z", has 20 characters; this test comes first
    // because the indexing relies on it.
    return s.size() >= 20 && s[4] == '-' && s[7] == '-' && s[13] == ':' && s[16] == ':' &&
           digits_at(s, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18});
}

std::optional<std::tm> local_tm(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    if (!localtime_r(&secs, &tm)) return std::nullopt;
    return tm;
}

std::optional<std::tm> local_tm_of(std::string_view rfc3339) {
    const auto t = parse_rfc3339(rfc3339);
    if (!t) return std::nullopt;
    // floor goes to the earlier second also before 1970, where a plain cast would round -0.5 s up
    // to 0.
    return local_tm(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::floor<std::chrono::seconds>(*t)));
}

constexpr std::string_view month_abbrev[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::optional<UtcTime> parse_rfc3339(std::string_view text) {
    if (!shaped_like_rfc3339(text)) return std::nullopt;
    std::string s(text);
    if (s[10] == 't' || s[10] == ' ') s[10] = 'T';
    if (s[10] != 'T') return std::nullopt;
    // %Ez reads numeric offsets only. The 20 characters of "2025-03-01T10:00:00Z" become 25, which
    // puts the sign at index 19.
    if (s.back() == 'Z' || s.back() == 'z') s.replace(s.size() - 1, 1, "+00:00");
    // The offset is "+hh:mm" or "-hh:mm" in full; the library would take "+01".
    const auto o = s.size() - 6;
    if ((s[o] != '+' && s[o] != '-') || s[o + 3] != ':' || !digits_at(s, {o + 1, o + 2, o + 4, o + 5}))
        return std::nullopt;
    std::istringstream in(s);
    UtcTime t;
    in >> date::parse("%FT%T%Ez", t);
    // Characters left over after the offset make the text invalid too.
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    return t;
}

std::string file_date_text(std::string_view created_at) {
    const auto tm = local_tm_of(created_at);
    if (!tm) return {};
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 give "2025. 03.".
    return fmt::format("{:04}. {:02}. {:02}.", tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday);
}

std::string comment_time_text(std::string_view created_at, std::chrono::system_clock::time_point now) {
    const auto tm = local_tm_of(created_at);
    const auto today = local_tm(now);
    if (!tm || !today) return {};
    // The day of the year alone would also match the same day of another year.
    if (tm->tm_year == today->tm_year && tm->tm_yday == today->tm_yday)
        return fmt::format("{:02}:{:02}", tm->tm_hour, tm->tm_min);
    return fmt::format("{} {}", tm->tm_mday, month_abbrev[tm->tm_mon]);
}

std::string comment_time_text(std::string_view created_at) {
    return comment_time_text(created_at, std::chrono::system_clock::now());
}

}  // namespace tarnwick::protocol
