/*
 * Turns a message list into the rows to draw and makes the short texts around them. plan walks the
 * messages once and records for each row its message's index and whether a day separator, the
 * unread line or a continuation applies. The other functions are independent helpers that work on
 * their arguments, except local_today, which reads the clock; its result is the kind of date
 * day_label compares with.
 */
#include "ui/conversation/plan.hpp"

#include <unordered_map>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>

#include "base/utf8.hpp"
#include "protocol/text_fold.hpp"

namespace tarnwick::ui::chat {
namespace {

bool blank(std::string_view s) { return protocol::trim(s).empty(); }

// Accepts only four, two and two digits with dashes between. The final ok() refuses days the
// calendar lacks, such as 30 February.
std::optional<std::chrono::year_month_day> parse_day(std::string_view day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
    auto digits = [&](std::size_t from, std::size_t n) -> std::optional<int> {
        int v = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            // The cast matters: isdigit is undefined for negative values, which bytes above 127
            // can be where char is signed.
            if (!std::isdigit(static_cast<unsigned char>(day[i]))) return std::nullopt;
            v = v * 10 + (day[i] - '0');
        }
        return v;
    };
    auto y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (!y || !m || !d) return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                                    std::chrono::day{static_cast<unsigned>(*d)}};
    if (!ymd.ok()) return std::nullopt;
    return ymd;
}

}  // namespace

// The items hold indexes into `msgs`, not into the result, so they fit only while that list is
// unchanged.
std::vector<Item> plan(const std::vector<app::Msg>& msgs, const std::unordered_set<std::string>& muted,
                       std::string_view unread_id) {
    std::vector<Item> out;
    out.reserve(msgs.size());
    const std::string* prev_day = nullptr;
    const std::string* prev_sender = nullptr;  // null: none (start, after a separator or a call line)
    const bool any_muted = !muted.empty();
    // The keys are views of the messages' own ids, so no id is copied.
    std::unordered_map<std::string_view, std::uint32_t> shown;
    shown.reserve(msgs.size());
    for (std::size_t i = 0; i < msgs.size(); ++i) {
        const app::Msg& m = msgs[i];
        // A muted message leaves prev_sender alone, so two messages of one sender with a muted one
        // between them still form a group. Own messages are not filtered.
        if (any_muted && !m.mine && muted.contains(m.sender_id)) continue;
        Item item;
        item.msg = static_cast<std::uint32_t>(i);
        // The first row with an id gets 0, a repeat 1 and so on; the unread line goes only to the
        // first.
        item.again = shown[m.id]++;
        item.unread = !unread_id.empty() && m.id == unread_id && item.again == 0;
        if (item.unread) prev_sender = nullptr;
        // A message without a day starts no separator and leaves the remembered day in place.
        if (!m.day.empty() && (!prev_day || *prev_day != m.day)) {
            item.day = true;
            prev_day = &m.day;
            prev_sender = nullptr;
        }
        // Messages A, A, call, A give false, true, false, false: a call entry neither continues a
        // group nor lets one run on past it.
        item.continuation = !m.call_log && prev_sender && *prev_sender == m.sender_id;
        prev_sender = m.call_log ? nullptr : &m.sender_id;
        out.push_back(item);
    }
    return out;
}

std::string day_label(std::string_view day, std::chrono::year_month_day today) {
    auto date = parse_day(day);
    if (!date) return std::string(day);
    // The last day of February is 1 before the first of March, so "Yesterday" works across months.
    // A day in the future gives a negative number and is written out as a date.
    const auto days = (std::chrono::sys_days{today} - std::chrono::sys_days{*date}).count();
    if (days == 0) return "Today";
    if (days == 1) return "Yesterday";
    static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return fmt::format("{} {}, {}", months[static_cast<unsigned>(date->month()) - 1],
                       static_cast<unsigned>(date->day()), static_cast<int>(date->year()));
}

std::chrono::year_month_day local_today() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0, so March arrives as 2 and becomes 3.
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::string pill_text(std::uint32_t count) {
    return count == 1 ? std::string("New message") : fmt::format("{} new messages", count);
}

CallLabel call_label(std::string_view text) {
    const std::string lower = protocol::lower(text);
    CallLabel out;
    // Looks for the words anywhere, so a longer text can count as missed and still be shown
    // unchanged.
    out.missed = lower.find("missed") != std::string::npos || lower.find("declined") != std::string::npos;
    if (lower == "declined call") out.text = "Declined call";
    else if (lower == "missed call") out.text = "Missed call";
    else if (text.starts_with("Call \xC2\xB7 ") || text.starts_with("call \xC2\xB7 "))
        out.text = fmt::format("Voice call \xC2\xB7 {}", text.substr(8));
    else out.text = std::string(text);
    return out;
}

// Counts decoded characters, not bytes, so none is cut in half. "hello world" with n = 6 stops
// after the space, drops it and gives "hello" with the ellipsis, which comes on top of n.
std::string truncate(std::string_view text, std::size_t n) {
    std::size_t chars = 0, at = 0;
    while (at < text.size() && chars < n) {
        at += utf8::decode_at(text, at).len;
        ++chars;
    }
    if (at >= text.size()) return std::string(text);
    std::string head(text.substr(0, at));
    while (!head.empty() && std::isspace(static_cast<unsigned char>(head.back()))) head.pop_back();
    return head + "\xE2\x80\xA6";
}

std::vector<std::string> mention_names(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& n) { return blank(n); });
    if (names.size() > 1)
        std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            // Compares characters rather than bytes, so accented names are not taken for longer
            // ones; equal lengths keep their given order.
            return utf8::count(a) > utf8::count(b);
        });
    std::vector<std::string> out;
    out.reserve(names.size());
    for (auto& n : names)
        if (out.empty() || out.back() != n) out.push_back(std::move(n));
    return out;
}

}  // namespace tarnwick::ui::chat
