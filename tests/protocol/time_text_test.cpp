/*
 * Checks how RFC 3339 texts become UTC time points, and how such times are shown as local dates
 * and hours. The parsing tests compare absolute instants and need no time zone. The display tests
 * depend on process-wide zone state, so their fixture sets TZ before each test and puts it back
 * afterwards. Text that does not parse is expected to display as an empty string.
 */
#include "protocol/time_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tarnwick::protocol {
namespace {

// Central European time written as a POSIX rule, so no time zone database
// is needed: UTC+1, summer time UTC+2 from the last Sunday of March.
class LocalZone : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        // POSIX counts offsets westward, so CET-1 is one hour ahead of UTC. Summer time ends on
        // the last Sunday of October at 03:00.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // Makes the C library reread TZ at once, since localtime_r need not do so.
        tzset();
    }
    void TearDown() override {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // Empty when TZ was unset, so that TearDown removes the variable instead of setting it to an
    // empty text.
    std::optional<std::string> saved_;
};

// The text must be valid, because the parse result is dereferenced unchecked.
std::chrono::system_clock::time_point at(std::string_view rfc3339) {
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(*parse_rfc3339(rfc3339));
}

TEST(Rfc3339, ReadsOffsetsFractionsAndZone) {
    using namespace std::chrono;
    const auto base = sys_days{year{2025} / 3 / 1} + 10h;
    struct Case {
        std::string_view text;
        UtcTime expected;
    };
    // Offsets are subtracted to reach UTC: 11:30 at +01:30 and 05:00 at -05:00 are both 10:00Z.
    const Case cases[] = {
        {"2025-03-01T10:00:00+00:00", base},
        {"2025-03-01T10:00:00Z", base},
        {"2025-03-01t10:00:00z", base},
        {"2025-03-01 10:00:00Z", base},
        {"2025-03-01T11:30:00+01:30", base},
        {"2025-03-01T05:00:00-05:00", base},
        {"2025-03-01T10:00:00.5+00:00", base + 500ms},
        {"2025-03-01T10:00:00.123456789Z", base + 123456789ns},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_rfc3339(c.text), c.expected) << c.text;
}

TEST(Rfc3339, RejectsWhatIsNotAnRfc3339Time) {
    for (std::string_view bad : {"", "2025-03-01", "2025-03-01T10:00:00", "2025-3-1T10:00:00Z", "2025-02-30T10:00:00Z",
                                 "2025-03-01T24:00:00Z", "2025-03-01T10:00:00+0100", "2025-03-01T10:00:00Z ",
                                 "2025-03-01X10:00:00Z", "yesterday", "2025-03-01T10:00:00+01"}) {
        EXPECT_FALSE(parse_rfc3339(bad).has_value()) << bad;
    }
}

TEST_F(LocalZone, FileDateIsTheLocalDay) {
    EXPECT_EQ(file_date_text("2025-03-01T10:00:00+00:00"), "2025. 03. 01.");
    EXPECT_EQ(file_date_text("2024-12-31T23:30:00Z"), "2025. 01. 01.");  // already next year in Berlin
    EXPECT_EQ(file_date_text("not a time"), "");
    EXPECT_EQ(file_date_text(""), "");
}

TEST_F(LocalZone, CommentTimeIsHourOnTheSameLocalDayElseDayAndMonth) {
    const auto now = at("2025-07-05T20:00:00Z");  // 22:00 local, summer time
    EXPECT_EQ(comment_time_text("2025-07-05T06:05:00Z", now), "08:05");
    // Only two and a half hours after now, yet shown as a date: the local calendar day decides,
    // not the elapsed time.
    EXPECT_EQ(comment_time_text("2025-07-05T22:30:00Z", now), "6 Jul");   // 00:30 on the next local day
    EXPECT_EQ(comment_time_text("2025-07-04T22:00:00Z", now), "00:00");  // local midnight starts the day
    EXPECT_EQ(comment_time_text("2025-07-04T21:59:00Z", now), "4 Jul");
    EXPECT_EQ(comment_time_text("2024-07-05T10:00:00Z", now), "5 Jul");  // same date, other year
    EXPECT_EQ(comment_time_text("2025-03-09T10:00:00Z", now), "9 Mar");
    EXPECT_EQ(comment_time_text("", now), "");
}

}  // namespace
}  // namespace tarnwick::protocol
