/*
 * Checks small rules that turn record values into what is shown or decided: picture addresses,
 * size texts, roles and chat ids, the email reminder, task progress and comment counts. The
 * functions are called directly with plain values or hand-filled records, so no JSON is read here.
 * The cases sit on both sides of each boundary, and the tests share no state.
 */
#include "protocol/picture_address.hpp"
#include "protocol/size_text.hpp"
#include "protocol/task_rules.hpp"
#include "protocol/user_rules.hpp"

#include <gtest/gtest.h>

namespace tarnwick::protocol {
namespace {

// Only the exact prefixes mark an address as absolute, so HTTPS in capitals is treated as a
// relative path. An empty url still gets the slash and gives the base with a slash after it.
TEST(PictureAddress, AbsoluteAsIsRootedOnBaseOtherwiseAfterASlash) {
    const std::string base = "https://chat.example";
    struct Case {
        std::string_view url, expected;
    };
    const Case cases[] = {
        {"https://cdn.example/a.png", "https://cdn.example/a.png"},
        {"http://cdn.example/a.png", "http://cdn.example/a.png"},
        {"/uploads/a.png", "https://chat.example/uploads/a.png"},
        {"uploads/a.png", "https://chat.example/uploads/a.png"},
        {"HTTPS://cdn.example/a.png", "https://chat.example/HTTPS://cdn.example/a.png"},  // compared exactly
        {"", "https://chat.example/"},
    };
    for (const auto& c : cases) EXPECT_EQ(picture_address(base, c.url), c.expected) << c.url;
}

// The unit is chosen before rounding: 1048575 is one byte short of a megabyte, so it stays in
// kilobytes and rounds up to 1024 KB. Kilobytes round to the nearest whole, 1535 / 1024 = 1.499 to
// 1 and 1587 / 1024 = 1.55 to 2. Megabytes keep one decimal and are the largest unit, even for
// 5000000000 bytes.
TEST(SizeText, BytesKilobytesMegabytes) {
    struct Case {
        std::int64_t bytes;
        std::string_view text;
    };
    const Case cases[] = {
        {0, "0 B"},          {1023, "1023 B"},          {1024, "1 KB"},         {1535, "1 KB"},
        {1587, "2 KB"},      {1048575, "1024 KB"},      {1048576, "1.0 MB"},    {1572864, "1.5 MB"},
        {5000000000, "4768.4 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
}

TEST(UserRules, RolesAndOwnChatId) {
    EXPECT_TRUE(is_admin_role("admin"));
    EXPECT_TRUE(is_admin_role("superadmin"));
    EXPECT_FALSE(is_admin_role("Admin"));
    EXPECT_FALSE(is_admin_role(""));
    EXPECT_TRUE(is_superadmin_role("superadmin"));
    EXPECT_FALSE(is_superadmin_role("admin"));
    EXPECT_EQ(chat_user_id(42), "db-42");
    EXPECT_EQ(chat_user_id(-5), "db--5");
}

TEST(UserRules, EmailReminderNeedsRequestBlankAddressAndNoSnooze) {
    struct Case {
        bool reminder;
        std::optional<std::string> email;
        std::int64_t snoozed_until;
        bool due;
    };
    const Case cases[] = {
        {true, std::nullopt, 0, true},   {true, "   ", 0, true},        {true, "", 0, true},
        {true, "a@b.c", 0, false},       {false, std::nullopt, 0, false}, {true, std::nullopt, 2000, false},
        {true, std::nullopt, 1000, true},
    };
    for (const auto& c : cases) {
        UserInfo me;
        me.email_reminder = c.reminder;
        me.email = c.email;
        // The current time is 1000 in each case. A snooze until 2000 holds the reminder back,
        // while one until exactly 1000 has already ended.
        EXPECT_EQ(email_reminder_due(me, c.snoozed_until, 1000), c.due);
    }
}

// A UserInfo whose flag was never set counts as having a password, so an unknown state is not
// mistaken for an account without one.
TEST(UserRules, OnlyExplicitFalseMeansNoPassword) {
    UserInfo me;
    EXPECT_TRUE(account_has_password(me));
    me.has_password = true;
    EXPECT_TRUE(account_has_password(me));
    me.has_password = false;
    EXPECT_FALSE(account_has_password(me));
}

TEST(TaskRules, ProgressToggleAndCommentCount) {
    TaskList list;
    for (const char* s : {"open", "done", "blocked", "weird", "done"}) {
        TaskItem item;
        item.status = s;
        list.items.push_back(item);
    }
    // Two of the five items are done; 3 is the number of the others, where an unknown status such
    // as weird is counted like open and blocked.
    EXPECT_EQ(task_progress(list), (TaskProgress{3, 5}));
    EXPECT_EQ(task_progress(TaskList{}), (TaskProgress{0, 0}));
    EXPECT_EQ(toggled_status("done"), "open");
    EXPECT_EQ(toggled_status("open"), "done");
    // Toggling is not a round trip for every status: blocked becomes done, and toggling again
    // gives open.
    EXPECT_EQ(toggled_status("blocked"), "done");
    EXPECT_EQ(toggled_status("weird"), "done");
    EXPECT_EQ(comment_count_text(0), "");
    EXPECT_EQ(comment_count_text(-3), "");
    EXPECT_EQ(comment_count_text(1), "1 comment");
    EXPECT_EQ(comment_count_text(5000000000), "5000000000 comments");
}

}  // namespace
}  // namespace tarnwick::protocol
