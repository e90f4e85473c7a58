/*
 * Prepares short texts for display: strings cut to a width, time labels for lists, and layout jobs
 * for capitals and the brand word. Both fitting functions share the search in fit_by() and differ
 * in how they measure. list_time() passes the clock to list_time_at(), which parses the timestamp,
 * converts it to local time and chooses a form by the distance in calendar days. brand_word() also
 * takes layout space and paints, so it needs a current Dear ImGui window.
 */
#include "kit/text_routines.hpp"
#include "base/utf8.hpp"

#include <date/date.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <ctime>
#include <sstream>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"

namespace tarnwick::ui::kit {
namespace {

using namespace std::chrono;

constexpr std::string_view k_ellipsis = "\u2026";
constexpr const char* k_weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* k_months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

float measure(theme::TextMetrics& m, std::string_view text, float size, int weight) {
    return theme::layout(theme::job(text, theme::WHITE, size, weight), m).width;
}

// Spaces in front of the ellipsis are dropped: the first 6 characters of "Hello world" give
// "Hello…".
std::string prefix_with_ellipsis(const std::u32string& chars, std::size_t k) {
    std::size_t n = k;
    while (n > 0 && (chars[n - 1] == U' ' || chars[n - 1] == U'\t' || chars[n - 1] == U'\n')) --n;
    std::string out = utf8::encode(std::u32string_view(chars).substr(0, n));
    out.append(k_ellipsis);
    return out;
}

template <class Width>
std::string fit_by(Width width, std::string_view text, float max_width) {
    if (width(text) <= max_width) return std::string(text);
    const std::u32string chars = utf8::decode(text);
    // Looks for the largest number of characters that fits together with the ellipsis, which
    // relies on width growing with length. If none fits, lo stays 0 and the ellipsis is returned
    // alone, even when it is wider than max_width.
    std::size_t lo = 0, hi = chars.size();
    std::string trial;
    while (lo < hi) {
        // Rounded up so that the search ends: with lo 3 and hi 4, rounding down would try 3 again
        // and again.
        const std::size_t mid = (lo + hi + 1) / 2;
        trial = utf8::encode(std::u32string_view(chars).substr(0, mid));
        trial.append(k_ellipsis);
        if (width(trial) <= max_width) lo = mid;
        else hi = mid - 1;
    }
    return prefix_with_ellipsis(chars, lo);
}

std::optional<sys_time<microseconds>> parse_rfc3339(std::string_view text) {
    std::string s(text);
    // The format below expects a capital T, so lower-case letters are accepted by raising them
    // first.
    for (char& c : s)
        if (c == 't' || c == 'z') c = static_cast<char>(c - 'a' + 'A');
    // The offset is read by %Ez; a trailing Z means +00:00.
    if (!s.empty() && s.back() == 'Z') s.replace(s.size() - 1, 1, "+00:00");
    std::istringstream in(s);
    sys_time<microseconds> tp;
    // date::parse subtracts the offset itself, so tp is in UTC: 12:00:00+02:00 becomes 10:00:00.
    minutes offset{0};
    in >> date::parse("%FT%T%Ez", tp, offset);
    if (in.fail()) return std::nullopt;
    // Reading may stop right behind the last digit without noticing the end; peek() sets the eof
    // flag if nothing is left.
    in.peek();
    if (!in.eof()) return std::nullopt;  // trailing garbage
    return tp;
}

std::tm local_tm(sys_seconds t) {
    std::time_t tt = system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

date::sys_days civil_day(const std::tm& tm) {
    // tm_year counts from 1900 and tm_mon from 0, while the date types take the real year and
    // months from 1.
    return date::year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday;
}

}  // namespace

theme::LayoutJob caps(std::string_view text, theme::Rgba color, float size) {
    theme::LayoutJob job;
    theme::TextFormat f = theme::format(color, size, 700);
    // Spacing grows with the type size: 1.2 at size 12.
    f.extra_letter_spacing = 0.1f * size;
    job.append(theme::upper(text), 0, f);
    return job;
}

// Measures with the given metrics on each trial, while fit() goes through the shared layout cache.
std::string fit_with(theme::TextMetrics& m, std::string_view text, float size, int weight, float max_width) {
    return fit_by([&](std::string_view t) { return measure(m, t, size, weight); }, text, max_width);
}

std::string fit(std::string_view text, float size, int weight, float max_width) {
    // Through the layout cache: an unchanged text that fits is one lookup.
    return fit_by([&](std::string_view t) { return theme::layout_cached(theme::job(t, theme::WHITE, size, weight))->width; },
                  text, max_width);
}

std::string list_time_at(std::string_view timestamp, system_clock::time_point now) {
    const auto tp = parse_rfc3339(timestamp);
    // An unreadable timestamp gives an empty label.
    if (!tp) return {};
    const std::tm at = local_tm(floor<seconds>(*tp));
    const std::tm today = local_tm(floor<seconds>(now));
    // Counts calendar days, not elapsed hours: 23:50 seen at 00:10 is one day ago and shows its
    // weekday.
    const auto days = (civil_day(today) - civil_day(at)).count();
    char buf[16];
    if (days == 0) {
        std::snprintf(buf, sizeof buf, "%02d:%02d", at.tm_hour, at.tm_min);
    } else if (days >= 1 && days <= 6) {
        // Six days is the most a weekday can tell, since seven days ago has the same name as
        // today.
        std::snprintf(buf, sizeof buf, "%s", k_weekdays[at.tm_wday]);
    } else {
        // Older dates come here, and so do those on a later day than today, whose difference is
        // negative.
        std::snprintf(buf, sizeof buf, "%s %d", k_months[at.tm_mon], at.tm_mday);
    }
    return buf;
}

std::string list_time(std::string_view timestamp) { return list_time_at(timestamp, system_clock::now()); }

theme::LayoutJob brand_word_job(float size) {
    constexpr std::string_view word = "Tarnwick";
    const theme::Palette& p = theme::active();
    theme::LayoutJob job;
    // Each letter is a run of its own with its own colour. The word has eight letters, so i / 7
    // runs from 0 to exactly 1; another length needs another divisor.
    for (std::size_t i = 0; i < word.size(); ++i) {
        theme::TextFormat f =
            theme::format(theme::mix(p.accent_grad_start, p.accent_grad_end, static_cast<float>(i) / 7.f), size, 800);
        f.extra_letter_spacing = -0.02f * size;
        job.append(word.substr(i, 1), 0, f);
    }
    return job;
}

theme::Rect brand_word(float size) {
    auto galley = theme::layout_cached(brand_word_job(size));
    // Space is taken and the label registered even when scrolled out of view, so the layout does
    // not shift; only the painting is skipped.
    const ImRect bb = allocate({galley->width, galley->height});
    interact(id_of("brand-word"), bb, Sense::Hover, {Role::Label, "Tarnwick"});
    if (ImGui::IsRectVisible(bb.Min, bb.Max)) theme::paint_galley(ImGui::GetWindowDrawList(), *galley, bb.Min);
    return {bb.Min.x, bb.Min.y, bb.Max.x, bb.Max.y};
}

}  // namespace tarnwick::ui::kit
