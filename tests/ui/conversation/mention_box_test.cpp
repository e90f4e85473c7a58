// The "@" completions of the composer: which name the text before the
// cursor is typing, what a pick makes of the text, and the box in the
// headless driver with its keys (Enter picks and sends nothing, Escape
// closes and leaves the field, a click picks any row).
#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/open_room.hpp"
#include "ui/conversation/mention_box.hpp"
#include "ui/draw.hpp"
#include "kit/editor.hpp"
#include "kit/focus.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using ui::kit::id_of;

// One text with a cursor and the expected result. Both cursor and at count characters. An empty at
// means that no mention is expected, and query is then not compared.
struct QueryCase {
    const char* text;
    std::size_t cursor;
    std::optional<std::size_t> at;
    const char* query;
};

class Query : public ::testing::TestWithParam<QueryCase> {};

TEST_P(Query, FindsTheNameBeingTyped) {
    const QueryCase& c = GetParam();
    const auto found = ui::chat::mention_query(c.text, c.cursor);
    // Stops the test on a mismatch, so that found and at are read below only when both hold a
    // value.
    ASSERT_EQ(found.has_value(), c.at.has_value());
    if (!found) return;
    EXPECT_EQ(found->at, *c.at);
    EXPECT_EQ(found->query, c.query);
}

// The cases keep bare pointers into these two strings, so the strings must live as long as the
// cases do. They straddle the length limit: 30 characters after the "@" are still a query, 31 are
// not.
const std::string k_31 = "@" + std::string(31, 'b');
const std::string k_30 = "@" + std::string(30, 'b');

// A cursor counts the characters before it: for the 30-letter name it is 31, the "@" included, and
// the expected query skips that "@" by starting one byte in. In the accented text each two-byte
// letter counts once, so the "@" is at 1 although it is the third byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, Query,
    ::testing::Values(QueryCase{"hi @br", 6, 3, "br"}, QueryCase{"@", 1, 0, ""},
                      QueryCase{"a@b @cd", 7, 4, "cd"},                // the last "@" counts
                      QueryCase{"@brook there", 3, 0, "br"},           // only what stands before the cursor
                      QueryCase{"@br ok", 6, std::nullopt, ""},        // a space ends it
                      QueryCase{"@br\tx", 5, std::nullopt, ""},
                      QueryCase{"@br\xE3\x80\x80x", 5, std::nullopt, ""},  // ideographic space
                      QueryCase{"no mention", 10, std::nullopt, ""},
                      QueryCase{"\xC3\xA9@\xC3\xA9l", 4, 1, "\xC3\xA9l"},  // indexes are characters, not bytes
                      QueryCase{k_30.c_str(), 31, 0, k_30.c_str() + 1},
                      QueryCase{k_31.c_str(), 32, std::nullopt, ""},
                      QueryCase{"@br", 99, 0, "br"}));  // a cursor past the end stands at the end

TEST(ApplyMention, ReplacesTheQueryKeepsTheRestAndPutsTheCursorAfterTheSpace) {
    // Characters 3 up to 6, the "@br", are replaced. The cursor lands at 3 + 13 + 1 = 17: the text
    // before, the name with its "@", and the added space.
    auto pick = ui::chat::apply_mention("hi @br", 3, 6, "Brook Mendel");
    EXPECT_EQ(pick.text, "hi @Brook Mendel ");
    EXPECT_EQ(pick.cursor, 17u);
    // The text straight after the cursor is kept, and the added space parts it from the name.
    pick = ui::chat::apply_mention("@brthanks", 0, 3, "Brook");
    EXPECT_EQ(pick.text, "@Brook thanks");
    EXPECT_EQ(pick.cursor, 7u);
    pick = ui::chat::apply_mention("\xC3\xA9 @\xC3\xA9", 2, 4, "\xC3\x89mile");
    EXPECT_EQ(pick.text, "\xC3\xA9 @\xC3\x89mile ");
    // Counted in characters: 2 before the "@", 6 for the "@" and the name, 1 for the space.
    // Counted in bytes it would be 11.
    EXPECT_EQ(pick.cursor, 9u);
}

protocol::UserData user(std::string id, std::string name, std::string role = "user") {
    protocol::UserData u;
    u.id = std::move(id);
    u.name = std::move(name);
    u.role = std::move(role);
    return u;
}

class MentionBox : public ::testing::Test {
protected:
    void SetUp() override {
        test::open_general(h);
        // Two names start with "Br", so a short query leaves a choice of rows.
        h.app.room_users = {user("db-1", "Ada"), user("db-2", "Brook Mendel"), user("db-3", "Bryn", "admin"),
                            user("db-4", "Carl")};
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        // The field has to be drawn before a click can find it by its id.
        d.frames(3);
        ASSERT_TRUE(d.click(id_of("composer-field")));
    }
    std::size_t chats() {
        std::size_t n = 0;
        for (const auto& s : h.sent()) n += s == "Ws:Chat";
        return n;
    }
    // Each row's id is built from its index, and the next index looked for is the number of rows
    // found so far. The rows must therefore be logged in order from 0; after a gap none of the
    // later ones would be collected.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const auto& e : ui::kit::widget_log())
            if (e.role == ui::kit::Role::MenuItem && e.id == id_of(id_of("mention-box"), "mention", out.size()))
                out.push_back(e.label);
        return out;
    }
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
};

TEST_F(MentionBox, EnterInsertsTheFirstNameAndSendsNothing) {
    d.type_text("hi @br");
    d.frame();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Brook Mendel", "Bryn"}));
    const auto* box = d.find(id_of(id_of("mention-box"), "mention", 0));
    const auto* field = d.find(id_of("composer-field"));
    ASSERT_TRUE(box && field);
    EXPECT_LT(box->rect.Max.y, field->rect.Min.y) << "the box stands above the field";
    d.press(ImGuiKey_Enter);
    EXPECT_EQ(h.app.composer_text, "hi @Brook Mendel ");
    EXPECT_EQ(chats(), 0u);
    EXPECT_FALSE(h.app.mention_popup);
    d.type_text("x");
    EXPECT_EQ(h.app.composer_text, "hi @Brook Mendel x") << "the cursor stands after the inserted space";
    // The same key as before, but the first Enter closed the box, so this one reaches the composer
    // and sends.
    d.press(ImGuiKey_Enter);
    EXPECT_EQ(chats(), 1u) << "with the box closed Enter sends";
}

TEST_F(MentionBox, APickKeepsTheTextAfterTheCursor) {
    d.type_text("@b thanks");
    // The text has 9 characters, so seven steps left put the cursor at 2, right after "@b".
    for (int i = 0; i < 7; ++i) d.press(ImGuiKey_LeftArrow);
    d.frame();
    ASSERT_EQ(rows().size(), 2u);
    ASSERT_TRUE(d.click("Bryn"));
    // The two spaces are expected: one comes with the pick, the other already stood before
    // "thanks". The cursor is between them, at 6.
    EXPECT_EQ(h.app.composer_text, "@Bryn  thanks");
    const auto cursor = ui::kit::edit_cursor(id_of("composer-field"));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->cursor, 6u);
    d.frame();
    EXPECT_TRUE(ui::kit::has_focus(id_of("composer-field"))) << "the field has the focus back after a click";
}

TEST_F(MentionBox, EscapeClosesTheBoxLeavesTheTextAndTakesTheFocus) {
    d.type_text("@br");
    d.frame();
    ASSERT_TRUE(h.app.mention_popup);
    d.press(ImGuiKey_Escape);
    d.frames(2);
    EXPECT_FALSE(h.app.mention_popup);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(h.app.composer_text, "@br");
    EXPECT_FALSE(ui::kit::has_focus(id_of("composer-field")));
    EXPECT_EQ(chats(), 0u);
}

TEST_F(MentionBox, NoBoxForASpaceANameNobodyHasOrAPrivateConversation) {
    d.type_text("@br ");
    d.frame();
    EXPECT_TRUE(rows().empty());
    // The field now reads "@br @zz". The last "@" counts, so the query is "zz", which matches
    // nobody.
    d.type_text("@zz");
    d.frame();
    EXPECT_TRUE(rows().empty());
    d.press(ImGuiKey_Enter);
    EXPECT_EQ(chats(), 1u) << "with no candidates Enter sends as usual";

    // The room's users stay as they were and two of them would match "@br", so it is the private
    // view alone that keeps the box away.
    h.app.view = app::View::pm_of("db-2");
    d.frames(2);
    ASSERT_TRUE(d.click(id_of("composer-field")));
    d.type_text("@br");
    d.frame();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(h.app.mention_popup);
}

}  // namespace
}  // namespace tarnwick
