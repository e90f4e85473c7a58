#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <date/date.h>

#include "support/fake_metrics.hpp"
#include "theme/palette.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::kit {
namespace {

// Fake metrics at size 10: 5 points a character, the ellipsis too.
TEST(Fit, ShortensByHalvingAndDropsTrailingSpace) {
    struct Row {
        const char* text;
        float width;
        const char* expected;
    };
    const Row rows[] = {
        {"Hello world", 55, "Hello world"},          // fits exactly
        {"Hello world", 35, "Hello\u2026"},          // six characters fit before the mark; the space goes
        {"Hello world", 40, "Hello w\u2026"},
        {"Hello world", 5, "\u2026"},                // not one character fits
        {"Hello world", 0, "\u2026"},
        {"", 0, ""},
        {"\u00e9t\u00e9 \u00e0 Paris", 25, "\u00e9t\u00e9\u2026"},  // characters, not bytes
    };
    test::FakeMetrics m;
    for (const auto& r : rows) EXPECT_EQ(fit_with(m, r.text, 10, 400, r.width), r.expected) << r.text << " @" << r.width;
}

TEST(Fit, MeasuresAtMostLogarithmicallyManyTrials) {
    test::FakeMetrics m;
    const std::string text(1000, 'a');
    fit_with(m, text, 10, 400, 300);
    EXPECT_LE(m.calls, 12) << "one measurement of the whole text and about log2(1000) trials";
}

TEST(Caps, UpperCasedBoldAndSpaced) {
    const auto job = caps("stra\u00dfe", theme::hex(0x112233ff), 11.5f);
    EXPECT_EQ(job.text, "STRASSE");
    ASSERT_EQ(job.sections.size(), 1u);
    EXPECT_EQ(job.sections[0].format.weight, 700);
    EXPECT_FLOAT_EQ(job.sections[0].format.extra_letter_spacing, 1.15f);
    EXPECT_FLOAT_EQ(job.sections[0].format.size, 11.5f);
    EXPECT_EQ(job.sections[0].format.color, theme::hex(0x112233ff));
}

TEST(BrandWord, OneSectionPerLetterAlongTheAccentGradient) {
    const auto saved = theme::ACTIVE;
    theme::ACTIVE = 0;
    const auto job = brand_word_job(20);
    theme::ACTIVE = saved;
    EXPECT_EQ(job.text, "Tarnwick");
    ASSERT_EQ(job.sections.size(), 8u);
    EXPECT_EQ(job.sections[0].format.color, theme::MIDNIGHT.accent_grad_start);
    EXPECT_EQ(job.sections[7].format.color, theme::MIDNIGHT.accent_grad_end);
    // Letter 3 at t = 3/7 between 7b5cff and a78bff.
    EXPECT_EQ(theme::hex_of(job.sections[3].format.color), 0x8e70ffffu);
    for (const auto& s : job.sections) {
        EXPECT_EQ(s.format.weight, 800);
        EXPECT_FLOAT_EQ(s.format.extra_letter_spacing, -0.4f);
        EXPECT_EQ(s.end - s.begin, 1u);
    }
}

// Runs the body with TZ set, restoring the zone afterwards.
template <class F>
void in_zone(const char* tz, F body) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", tz, 1);
    tzset();
    body();
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

std::chrono::system_clock::time_point utc(int y, unsigned mo, unsigned d, int h, int mi) {
    using namespace std::chrono;
    return date::sys_days{date::year{y} / mo / d} + hours{h} + minutes{mi};
}

TEST(ListTime, TodayWeekdayOrDateInLocalTime) {
    struct Row {
        const char* tz;
        const char* stamp;
        const char* expected;
    };
    // Now: Wednesday 2026-03-11 00:01 in Berlin (23:01 UTC the day before).
    const auto now = utc(2026, 3, 10, 23, 1);
    const Row rows[] = {
        {"Europe/Berlin", "2026-03-11T00:00:30+01:00", "00:00"},   // today began a minute ago
        {"Europe/Berlin", "2026-03-10T23:00:00Z", "00:00"},        // same instant given in UTC
        {"Europe/Berlin", "2026-03-10T22:59:00Z", "Tue"},          // 23:59 yesterday
        {"Europe/Berlin", "2026-03-05T12:00:00+01:00", "Thu"},     // six days back
        {"Europe/Berlin", "2026-03-04T12:00:00+01:00", "Mar 4"},   // exactly seven days
        {"Europe/Berlin", "2026-03-12T09:00:00+01:00", "Mar 12"},  // tomorrow: clock skew
        {"Europe/Berlin", "2025-12-25T08:05:00.123456+01:00", "Dec 25"},
        {"Europe/Berlin", "2026-03-10t23:00:30z", "00:00"},        // lower-case separators are allowed
        {"America/New_York", "2026-03-10T23:00:00Z", "19:00"},     // still the 10th there
        {"America/New_York", "2026-03-08T05:30:00Z", "Sun"},       // 01:30 EST, the day clocks moved
        {"UTC", "2026-03-10T23:00:00Z", "23:00"},
        {"UTC", "not a time", ""},
        {"UTC", "2026-03-10", ""},
        {"UTC", "2026-03-10T23:00:00", ""},  // no offset
        {"UTC", "2026-03-10T23:00:00Zjunk", ""},
        {"UTC", "", ""},
    };
    for (const auto& r : rows) {
        in_zone(r.tz, [&] { EXPECT_EQ(list_time_at(r.stamp, now), r.expected) << r.tz << " " << r.stamp; });
    }
}

}  // namespace
}  // namespace tarnwick::ui::kit
