// The emoji pickers: the search's scoring as a table, where the window
// stands, and, drawn by the router in the headless driver, the fallback
// grid before the catalogue arrives (asked for once), picks into the
// composer or as a reaction, recent emoji first, tabs and the search field.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/open_room.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/emoji_picker.hpp"
#include "ui/conversation/emoji_search.hpp"
#include "ui/draw.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using ui::kit::id_of;
using CM = protocol::ClientMessage;

// Builds one catalogue entry for both the scoring table and catalogue(). The first string is what
// emoji_search hands back, so it serves as the readable label in the expected results, while the
// later strings are what the query is matched against.
protocol::EmojiEntry entry(std::string c, std::string n, std::vector<std::string> w = {}, std::uint64_t g = 0) {
    protocol::EmojiEntry e;
    e.c = std::move(c);
    e.n = std::move(n);
    e.w = std::move(w);
    e.g = g;
    return e;
}

TEST(EmojiSearch, NamesBeforeKeywordsStartsBeforeContainsCatalogueOrderWithin) {
    const std::vector<protocol::EmojiEntry> all = {
        entry("bobcat-kw", "lynx", {"bobcat"}),   // keyword contains: 3
        entry("wildcat", "wildcat"),              // name contains: 1
        entry("catface", "cat face"),             // name starts: 0
        entry("catlike-kw", "tiger", {"catlike"}),  // keyword starts: 2
        entry("cat", "cat"),                      // 0, after "cat face" in the catalogue
        entry("black-cat", "black cat"),          // a word equals the query: 0
        entry("dog", "dog", {"puppy"}),           // no hit
        entry("Cat", "Cat"),                      // names are not case-folded: no hit
    };
    struct Case {
        const char* name;
        int score;
    };
    // Row i belongs to all[i], so a new catalogue entry needs its row at the same position; a row
    // too many would read past the end of the catalogue. The name only labels a failure. A score
    // of -1 stands for no hit.
    const std::vector<Case> scores = {{"lynx", 3}, {"wildcat", 1}, {"cat face", 0}, {"tiger", 2},
                                      {"cat", 0},  {"black cat", 0}, {"dog", -1},   {"Cat", -1}};
    for (std::size_t i = 0; i < scores.size(); ++i)
        EXPECT_EQ(ui::chat::emoji_score(all[i], "cat"), scores[i].score) << scores[i].name;
    // Lower scores come first and equal scores keep catalogue order. The three zeros, catface, cat
    // and black-cat, stand at indexes 2, 4 and 5 and come out in that order, then 1, 2 and 3
    // follow. The two entries scoring -1 are left out.
    EXPECT_EQ(ui::chat::emoji_search(all, "cat"),
              (std::vector<std::string>{"catface", "cat", "black-cat", "wildcat", "catlike-kw", "bobcat-kw"}));
    EXPECT_TRUE(ui::chat::emoji_search(all, "zebra").empty());
    // All 200 entries score the same, so the result's size shows the cap alone: 120 hits.
    std::vector<protocol::EmojiEntry> many(200, entry("x", "smile"));
    EXPECT_EQ(ui::chat::emoji_search(many, "smile").size(), 120u);
}

TEST(EmojiPicker, TheWindowStandsAboveItsAnchorOrBelowAndIsASheetOnAPhone) {
    const ImRect content({0, 0}, {1180, 780});
    // The anchor's top is at 700. A height of 380 from 310 ends at 690, which leaves a gap of 10
    // above the anchor.
    const auto above = ui::chat::emoji_picker_place({{600, 700}, {638, 738}}, content, false);
    EXPECT_FLOAT_EQ(above.rect.Min.x, 592);
    EXPECT_FLOAT_EQ(above.rect.Min.y, 310);
    EXPECT_FLOAT_EQ(above.rect.GetWidth(), 324);
    EXPECT_FLOAT_EQ(above.rect.GetHeight(), 380);
    // An anchor whose top is at 100 has no room for 380 points above it, so the window starts 10
    // under the anchor's bottom, at 140. Its left edge of 850 plus the width of 324 ends at 1174,
    // 6 points inside the content.
    const auto below = ui::chat::emoji_picker_place({{1170, 100}, {1180, 130}}, content, false);
    EXPECT_FLOAT_EQ(below.rect.Min.y, 140);
    EXPECT_FLOAT_EQ(below.rect.Min.x, 1180 - 330);
    // The sheet takes no position from the anchor, which is empty here; it rests on the content's
    // bottom edge. Its height follows the content's: 420 of 1000, but 280 of 460.
    const auto sheet = ui::chat::emoji_picker_place({}, ImRect({0, 0}, {400, 1000}), true);
    EXPECT_FLOAT_EQ(sheet.rect.GetHeight(), 420);
    EXPECT_FLOAT_EQ(sheet.rect.Max.y, 1000);
    EXPECT_FLOAT_EQ(sheet.cell, 47);
    EXPECT_FLOAT_EQ(ui::chat::emoji_picker_place({}, ImRect({0, 0}, {400, 460}), true).rect.GetHeight(), 280);
}

class Picker : public ::testing::Test {
protected:
    void SetUp() override {
        test::open_general(h);
        h.app.room_msgs.push_back(test::room_line("m-0", "hello", "db-2"));
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
    }
    // Adds to a running total in the fixture. The second call can expect 1 again only because
    // net.sent() hands each command over once and the earlier request stays counted in the member.
    std::size_t asked_for_catalogue() {
        for (const auto& c : h.net.sent())
            if (auto* rest = std::get_if<net::NetCommand::Rest>(&c.kind))
                catalogue_asks += std::holds_alternative<net::Rest::Emoji>(rest->op.kind);
        return catalogue_asks;
    }
    // Opens the picker through the app state, without a button press. It leaves emoji_target
    // alone, so a test that sets a target first gets a picker for reactions.
    void open_for_composer() {
        h.app.emoji_open = true;
        h.app.emoji_anchor = app::Rect{600, 700, 638, 738};
        d.frames(3);
    }
    std::shared_ptr<protocol::EmojiData> catalogue() {
        auto data = std::make_shared<protocol::EmojiData>();
        // The entries below use indexes 0 and 2, which leaves the middle group without any.
        data->groups = {"Smileys", "Empty", "Animals"};
        data->emoji = {entry("\xF0\x9F\x98\x80", "grinning face", {"smile"}, 0),
                       entry("\xF0\x9F\x90\xB6", "dog face", {"puppy"}, 2)};
        return data;
    }
    // Declared before the driver, so it is destroyed after it; the driver's screen callback reads
    // this harness.
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
    std::size_t catalogue_asks = 0;
    // Matches labels only, by their exact text. The pointer leads into the widget log, so read it
    // before drawing more frames.
    const ui::kit::WidgetEntry* heading(std::string_view text) {
        for (const auto& e : ui::kit::widget_log())
            if (e.role == ui::kit::Role::Label && e.label == text) return &e;
        return nullptr;
    }
};

TEST_F(Picker, BeforeTheCatalogueTheFallbackGridServesAndTheCatalogueIsAskedForOnce) {
    open_for_composer();
    EXPECT_EQ(asked_for_catalogue(), 1u);
    EXPECT_FALSE(d.find(id_of("emoji-search"))) << "no search field without a catalogue";
    // Finding the entry at index 39 shows that the grid draws at least the first forty.
    ASSERT_TRUE(d.find(ui::chat::FALLBACK_EMOJI[39]));
    ASSERT_TRUE(d.click(ui::chat::FALLBACK_EMOJI[0]));
    d.frames(1);
    EXPECT_EQ(h.app.composer_text, ui::chat::FALLBACK_EMOJI[0]);
    EXPECT_TRUE(h.app.emoji_open) << "picking for the composer keeps the picker open";
    ASSERT_FALSE(h.app.config.recent_emoji.empty());
    EXPECT_EQ(h.app.config.recent_emoji.front(), ui::chat::FALLBACK_EMOJI[0]);
    d.press(ImGuiKey_Escape);
    d.frames(1);
    EXPECT_FALSE(h.app.emoji_open);
    open_for_composer();
    EXPECT_EQ(asked_for_catalogue(), 1u) << "asked again";
}

TEST_F(Picker, APickForAMessageReactsAndCloses) {
    // The target has to be set before the pick: it is what turns the pick into a reaction to m-0
    // instead of composer text.
    h.app.emoji_target = "m-0";
    open_for_composer();
    (void)h.net.sent();
    ASSERT_TRUE(d.click(ui::chat::FALLBACK_EMOJI[5]));
    d.frames(1);
    std::vector<std::string> reacted;
    for (const auto& c : h.net.sent())
        if (auto* ws = std::get_if<net::NetCommand::Ws>(&c.kind))
            if (auto* r = ws->message.get_if<CM::Reaction>()) reacted.push_back(r->message_id + " " + r->emoji);
    EXPECT_EQ(reacted, (std::vector<std::string>{"m-0 " + std::string(ui::chat::FALLBACK_EMOJI[5])}));
    EXPECT_FALSE(h.app.emoji_open);
    // The target must be cleared along with the picker, or the next one opened for the composer
    // would still react to m-0.
    EXPECT_FALSE(h.app.emoji_target);
    EXPECT_TRUE(h.app.composer_text.empty());
}

TEST_F(Picker, WithTheCatalogueRecentComeFirstEmptyGroupsHideAndTheSearchTakesTheFocus) {
    h.app.emoji = catalogue();
    h.app.config.recent_emoji = {"\xF0\x9F\x90\xB6"};
    open_for_composer();
    EXPECT_TRUE(heading("Recently used"));
    EXPECT_TRUE(heading("Smileys"));
    EXPECT_TRUE(heading("Animals"));
    EXPECT_FALSE(heading("Empty")) << "a group without entries has no heading";
    const auto* search = d.find(id_of("emoji-search"));
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->focused) << "the wide picker's search takes the focus";
    const auto* recent = heading("Recently used");
    const auto* smileys = heading("Smileys");
    EXPECT_LT(recent->rect.Min.y, smileys->rect.Min.y);
    // The keyword is stored as "puppy", so this finds it only if the query is trimmed and
    // lower-cased before the search.
    d.type_text(" PUPPY ");
    d.frames(2);
    EXPECT_FALSE(heading("Smileys")) << "searching shows hits only";
    ASSERT_TRUE(d.find("\xF0\x9F\x90\xB6"));
    // Writes the query into the state directly, replacing the typed text.
    h.app.emoji_query = "zebra";
    d.frames(2);
    EXPECT_TRUE(d.find("No emoji found"));
}

}  // namespace
}  // namespace tarnwick
