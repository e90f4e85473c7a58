// Where the dashboard puts its bar and cards for a window width: the three
// layouts, their boundaries and the sizes that follow from the area.
#include <gtest/gtest.h>

#include "ui/home/placement.hpp"

namespace tarnwick {
namespace {

using ui::home::Columns;

// The area starts at the origin, so the expected coordinates in these tests are also distances
// from the window's edge.
ImRect area(float w, float h = 780) { return ImRect({0, 0}, {w, h}); }

TEST(DashboardPlacement, TheColumnsFollowTheWidth) {
    struct Case {
        // The limits are tried from both sides: 759.5 is still Phone, so the width is not rounded
        // up to 760, and 1180 is the last width with two columns.
        float width;
        Columns columns;
    } cases[] = {{560, Columns::Phone},  {700, Columns::Phone}, {759.5f, Columns::Phone}, {760, Columns::Two},
                 {1000, Columns::Two},   {1180, Columns::Two},  {1181, Columns::Three},   {1400, Columns::Three}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const auto p = ui::home::place(area(c.width), 3, app::HomeTab::Chats);
        EXPECT_EQ(p.columns, c.columns);
        EXPECT_EQ(p.nav.has_value(), c.columns == Columns::Phone);
        // Each has_value counts as 0 or 1. On the phone only the chosen card gets a rectangle; the
        // others stay empty optionals, so callers must check before using them.
        const int shown = p.conversations.has_value() + p.rooms.has_value() + p.contacts.has_value();
        EXPECT_EQ(shown, c.columns == Columns::Phone ? 1 : 3);
    }
}

TEST(DashboardPlacement, ThreeColumnsSideBySideWithGapsOf18) {
    const auto p = ui::home::place(area(1181), 0, app::HomeTab::Chats);
    ASSERT_TRUE(p.conversations && p.rooms && p.contacts);
    // I = 1181 - 40, S = (I - 36) / 3.25 = 340.
    EXPECT_FLOAT_EQ(p.conversations->Min.x, 20);
    EXPECT_FLOAT_EQ(p.conversations->GetWidth(), 340);
    EXPECT_FLOAT_EQ(p.contacts->Max.x, 1161);
    EXPECT_FLOAT_EQ(p.contacts->GetWidth(), 340);
    // The middle card takes what is left: from 378 to 803, which is 425 or 1.25 side widths. That
    // explains the 3.25 in the divisor.
    EXPECT_FLOAT_EQ(p.rooms->Min.x, p.conversations->Max.x + 18);
    EXPECT_FLOAT_EQ(p.rooms->Max.x, p.contacts->Min.x - 18);
    EXPECT_FLOAT_EQ(p.bar.Min.y, 20);
    EXPECT_FLOAT_EQ(p.bar.GetHeight(), 66);
    // The bar ends at 86 and the cards start at 108. With 20 kept free at the bottom, 780 leaves
    // them 652.
    EXPECT_FLOAT_EQ(p.conversations->Min.y, p.bar.Max.y + 22);
    EXPECT_FLOAT_EQ(p.conversations->Max.y, 760);
}

TEST(DashboardPlacement, AboveTheMaximumTheContentStaysCentredAt1360) {
    const auto p = ui::home::place(area(2000), 0, app::HomeTab::Chats);
    // A window of 2000 has 640 more than the maximum, 320 on either side, and the usual margin of
    // 20 lies inside that.
    EXPECT_FLOAT_EQ(p.bar.Min.x, 320 + 20);
    EXPECT_FLOAT_EQ(p.bar.Max.x, 2000 - 320 - 20);
    EXPECT_FLOAT_EQ(p.contacts->Max.x, p.bar.Max.x);
}

// A list needs 58 for a row plus 86, at least 150 and at most 55 % of the card area. Ten rows need
// 666: under the limit of 754.6 in a 1500 high area, but cut to 358.6 in one of 780.
TEST(DashboardPlacement, TwoColumnsSizeTheConversationsCardByItsRows) {
    struct Case {
        std::size_t conversations;
        float height;  // area height
        float card;    // the Conversations card's height
    } cases[] = {
        {0, 780, 236},    // the empty state needs more than the 150 a list starts at
        {1, 780, 150},    // 58 + 86 = 144 is raised to 150
        {3, 780, 260},    // 3 x 58 + 86
        {10, 1500, 666},  // under 55 % of the card area
        {10, 780, 0.55f * (780 - 20 - 86 - 22)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.conversations);
        const auto p = ui::home::place(area(1000, c.height), c.conversations, app::HomeTab::Chats);
        ASSERT_TRUE(p.conversations && p.contacts && p.rooms);
        EXPECT_FLOAT_EQ(p.conversations->GetHeight(), c.card);
        // Contacts fills what Conversations leaves in the left column, so both columns end at the
        // same height.
        EXPECT_FLOAT_EQ(p.contacts->Min.y, p.conversations->Max.y + 18);
        EXPECT_FLOAT_EQ(p.contacts->Max.y, p.rooms->Max.y);
        EXPECT_FLOAT_EQ(p.rooms->Min.x, p.conversations->Max.x + 18);
        // The inner width of 960 gives about 428 here, so the lower limit of 280 does not come
        // into play.
        EXPECT_FLOAT_EQ(p.conversations->GetWidth(), std::max((960.f - 18) / 2.2f, 280.f));
    }
}

TEST(DashboardPlacement, AShortWindowStillGetsCards300HighButThePhoneCardHasNoMinimum) {
    const auto wide = ui::home::place(area(1000, 300), 0, app::HomeTab::Chats);
    // Between 108 and 280 only 172 would be free, so the card is raised to 300 and runs past the
    // bottom of the area.
    EXPECT_FLOAT_EQ(wide.rooms->GetHeight(), 300);
    const auto phone = ui::home::place(area(600, 300), 0, app::HomeTab::Chats);
    ASSERT_TRUE(phone.conversations);
    EXPECT_FLOAT_EQ(phone.bar.GetHeight(), 60);
    EXPECT_FLOAT_EQ(phone.nav->Min.y, phone.bar.Max.y + 12);
    EXPECT_FLOAT_EQ(phone.nav->GetHeight(), 42);
    // The 66 are the gap of 12, the switch of 42 and another gap of 12. The card then ends 12
    // above the bottom, which leaves no room for a height of 300.
    EXPECT_FLOAT_EQ(phone.conversations->Min.y, phone.bar.Max.y + 66);
    EXPECT_FLOAT_EQ(phone.conversations->Max.y, 288);
}

TEST(DashboardPlacement, ThePhoneLayoutShowsTheCardOfTheChosenList) {
    EXPECT_TRUE(ui::home::place(area(600), 0, app::HomeTab::Rooms).rooms);
    EXPECT_TRUE(ui::home::place(area(600), 0, app::HomeTab::Chats).conversations);
    EXPECT_TRUE(ui::home::place(area(600), 0, app::HomeTab::Contacts).contacts);
}

}  // namespace
}  // namespace tarnwick
