// Message lines from room and private entries, local-copy lines, and the
// time texts: local day and time in the process's zone, the UTC form.
#include "app/msg.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>

namespace tarnwick::app {
namespace {

// Runs the test body in a fixed zone and restores the old one.
class InZone {
public:
    // The old value is copied into a string, because the pointer from getenv may not survive the
    // setenv that follows. tzset makes the C library take up the new zone.
    explicit InZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    // A variable that was not set before is removed again rather than left empty, since an empty
    // TZ is a setting of its own.
    ~InZone() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from being set to an empty text.
    std::optional<std::string> old_;
};

TEST(DayAndTime, LocalDayAndTimeOrEmptyForUnreadableTimes) {
    InZone zone("Europe/Budapest");  // UTC+1 in winter, +2 in summer
    struct Case {
        const char* ts;
        const char* day;
        const char* time;
    };
    // In the third case 00:15 at +05:00 is 19:15 UTC on the day before, and the winter hour makes
    // it 20:15 on 31 December. Texts that cannot be read as a full time give an empty day and an
    // empty time, not an error.
    const Case cases[] = {
        {"2025-03-01T10:00:00Z", "2025-03-01", "11:00"},
        {"2025-07-01T23:30:00+00:00", "2025-07-02", "01:30"},  // crosses midnight in summer time
        {"2025-01-01T00:15:00.123456+05:00", "2024-12-31", "20:15"},
        {"", "", ""},
        {"yesterday", "", ""},
        {"2025-03-01 10:00", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ts);
        auto [day, time] = day_and_time(c.ts);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(time, c.time);
    }
}

// Sets nearly every field to something other than its default, so that one lost on the way to Msg
// shows up in the checks.
protocol::ChatEntry chat(std::string sender, std::string type, std::optional<std::int32_t> list = {}) {
    protocol::ChatEntry e;
    e.id = "m1";
    e.ts = "2025-03-01T10:00:00Z";
    e.sender_id = std::move(sender);
    e.sender_name = "Ann";
    e.sender_role = "admin";
    e.message = "hello";
    e.msg_type = std::move(type);
    e.files = {protocol::FileRef{}};
    e.reply_to = protocol::ReplyRef{};
    e.reactions = {protocol::Reaction{}};
    e.edited = true;
    e.task_list_id = list;
    return e;
}

// A line is mine when its sender equals my_id, even if both are empty. The list number counts just
// for the exact type "tasks": the 5 given with "Tasks" or "call" is dropped. The type "call" marks
// a call log line.
TEST(MsgFromChat, TakesFieldsAndDerivesMineTasksAndCallLog) {
    // In UTC the local day and time equal those of the stamp, so 10:00 is expected unchanged.
    InZone zone("UTC");
    struct Case {
        const char* what;
        protocol::ChatEntry entry;
        std::string my_id;
        bool mine;
        std::optional<std::int32_t> task_list;
        bool call_log;
    };
    const Case cases[] = {
        {"own message", chat("db-1", "text"), "db-1", true, {}, false},
        {"someone else's", chat("db-2", "text"), "db-1", false, {}, false},
        {"before my id is known", chat("db-2", "text"), "", false, {}, false},
        {"empty sender before my id is known", chat("", "text"), "", true, {}, false},
        {"task list line", chat("db-2", "tasks", 5), "db-1", false, 5, false},
        {"task line without a list", chat("db-2", "tasks"), "db-1", false, {}, false},
        {"other case is ordinary", chat("db-2", "Tasks", 5), "db-1", false, {}, false},
        {"call line", chat("db-2", "call", 5), "db-1", false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Msg m = Msg::from_chat(c.entry, c.my_id);
        EXPECT_EQ(m.mine, c.mine);
        EXPECT_EQ(m.task_list, c.task_list);
        EXPECT_EQ(m.call_log, c.call_log);
        EXPECT_EQ(m.id, "m1");
        EXPECT_EQ(m.text, "hello");
        EXPECT_EQ(m.sender_name, "Ann");
        EXPECT_EQ(m.sender_role, "admin");
        EXPECT_EQ(m.ts, "2025-03-01T10:00:00Z");
        EXPECT_EQ(m.day, "2025-03-01");
        EXPECT_EQ(m.time, "10:00");
        EXPECT_EQ(m.files.size(), 1u);
        EXPECT_TRUE(m.reply_to);
        EXPECT_EQ(m.reactions.size(), 1u);
        EXPECT_TRUE(m.edited);
        EXPECT_FALSE(m.deleted);
    }
}

TEST(MsgFromPm, CallLogAndNeverATaskList) {
    protocol::PmEntry e;
    e.id = "p1";
    // An unreadable time must not cost the message; it is still built, with day and time empty.
    e.ts = "bad";
    e.sender_id = "db-3";
    e.recipient_id = "db-1";
    e.message = "rang";
    e.msg_type = "call";
    e.deleted = true;
    // The sender's id is passed as my own, which makes the line mine.
    Msg m = Msg::from_pm(e, "db-3");
    EXPECT_TRUE(m.call_log);
    EXPECT_TRUE(m.mine);
    EXPECT_TRUE(m.deleted);
    EXPECT_FALSE(m.task_list);
    EXPECT_EQ(m.day, "");  // still listed, without a day
    EXPECT_EQ(m.time, "");
    EXPECT_EQ(m.text, "rang");
}

// The service names nobody for an account since deleted.
TEST(MsgFromChat, ALineWithoutItsSendersNameIsADeletedUsers) {
    struct Case {
        std::string sender_id, name, shown;
    };
    // A name of blanks counts as none. Without a sender id there is no account to call deleted, so
    // the name stays empty.
    for (const auto& c : {Case{"db-9", "", "Deleted user"}, Case{"db-9", "  ", "Deleted user"},
                          Case{"db-9", "Ann", "Ann"}, Case{"", "", ""}}) {
        SCOPED_TRACE(c.sender_id + "|" + c.name);
        protocol::ChatEntry e;
        e.id = "m1";
        e.ts = "2025-03-01T10:00:00Z";
        e.sender_id = c.sender_id;
        e.sender_name = c.name;
        EXPECT_EQ(Msg::from_chat(e, "db-1").sender_name, c.shown);
        // The same rule has to hold for private entries, so the same pair of id and name goes
        // through from_pm too.
        protocol::PmEntry p;
        p.id = "p1";
        p.ts = e.ts;
        p.sender_id = c.sender_id;
        p.sender_name = c.name;
        EXPECT_EQ(Msg::from_pm(p, "db-1").sender_name, c.shown);
    }
}

TEST(MsgNow, StampsTheCurrentLocalTimeWhoeverSentIt) {
    // Tokyo is nine hours ahead of UTC, so for part of the day the local date differs from the UTC
    // one, and a missing conversion could then show.
    InZone zone("Asia/Tokyo");
    for (bool mine : {true, false}) {
        // The clock is read before and after the call. If a minute or midnight passes in between,
        // the message may carry either value, and both are accepted.
        std::time_t before = std::time(nullptr);
        Msg m = Msg::now("d-1-1", "db-2", "Bob", "", "hi", {}, {}, mine);
        std::time_t after = std::time(nullptr);
        std::tm lb{}, la{};
        localtime_r(&before, &lb);
        localtime_r(&after, &la);
        // Room for the ten characters of the day and the five of the time, with their ending zero.
        char day_b[16], day_a[16], time_b[8], time_a[8];
        std::strftime(day_b, sizeof day_b, "%Y-%m-%d", &lb);
        std::strftime(day_a, sizeof day_a, "%Y-%m-%d", &la);
        std::strftime(time_b, sizeof time_b, "%H:%M", &lb);
        std::strftime(time_a, sizeof time_a, "%H:%M", &la);
        EXPECT_TRUE(m.day == day_b || m.day == day_a);
        EXPECT_TRUE(m.time == time_b || m.time == time_a);
        EXPECT_EQ(m.mine, mine);
        EXPECT_TRUE(m.reactions.empty());
        EXPECT_FALSE(m.task_list || m.edited || m.deleted || m.call_log);
        // The UTC stamp reads back as the same local day.
        EXPECT_EQ(day_and_time(m.ts).first, m.day);
    }
}

TEST(NowRfc3339, UtcWithPlusZeroOffsetAndTrimmedFraction) {
    // The fraction is absent or has three, six or nine digits, and the offset is written +00:00,
    // not Z.
    const std::regex form(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.(\d{3}|\d{6}|\d{9}))?\+00:00)");
    // The fraction depends on the moment of the call, so several calls give more than one form a
    // chance to appear.
    for (int i = 0; i < 20; ++i) {
        auto text = now_rfc3339();
        EXPECT_TRUE(std::regex_match(text, form)) << text;
    }
}

}  // namespace
}  // namespace tarnwick::app
