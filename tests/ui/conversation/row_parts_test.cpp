// What stands under a message's bubble: the wrapping placement both ways,
// which link gets a preview card, picture sizes, file size lines and the
// who-reacted list's measures; then, drawn by the router in the headless
// driver, chips that toggle a reaction, the list that names who reacted,
// a card that appears once its preview has arrived, and files.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <memory>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/open_room.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/attachments.hpp"
#include "ui/conversation/link_card.hpp"
#include "ui/conversation/reactions.hpp"
#include "ui/draw.hpp"
#include "kit/flow.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using ui::kit::id_of;
using CM = protocol::ClientMessage;

TEST(Flow, ItemsWrapOntoLinesAlignedToTheirTopLeftToRightAndRightToLeft) {
    struct Case {
        const char* what;
        bool rtl;
        std::vector<ImVec2> sizes;
        std::vector<ImVec4> want;  // x0, y0, x1, y1
        float height;
    };
    // The line starts at x 10, y 5, is 100 wide and has gaps of 4, so it ends at 110. In the
    // second case the third item would start at 108 and end at 138, so it wraps to y = 5 + 20 + 4
    // = 29, below the tallest item of the first line; the height is 20 + 4 + 10 = 34. Right to
    // left, the first item ends at 110 and the next one at 80 - 4 = 76. The item of 150 overflows
    // its line but leaves no empty line above it.
    const std::vector<Case> cases = {
        {"one line", false, {{30, 10}, {40, 20}}, {{10, 5, 40, 15}, {44, 5, 84, 25}}, 20},
        {"wraps below the tallest", false, {{50, 10}, {40, 20}, {30, 10}},
         {{10, 5, 60, 15}, {64, 5, 104, 25}, {10, 29, 40, 39}}, 34},
        {"right to left hugs the right edge", true, {{30, 10}, {40, 20}}, {{80, 5, 110, 15}, {36, 5, 76, 25}}, 20},
        {"right to left wraps to the right edge", true, {{50, 10}, {40, 20}, {30, 10}},
         {{60, 5, 110, 15}, {16, 5, 56, 25}, {80, 29, 110, 39}}, 34},
        {"an item wider than the line takes one of its own", false, {{150, 10}, {20, 10}},
         {{10, 5, 160, 15}, {10, 19, 30, 29}}, 24},
        {"nothing", false, {}, {}, 0},
    };
    for (const auto& c : cases) {
        const auto f = ui::kit::flow(c.sizes, 10, 5, 100, {4, 4}, c.rtl);
        // An ASSERT, since the loop below indexes the rects by the wanted count.
        ASSERT_EQ(f.rects.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_FLOAT_EQ(f.rects[i].Min.x, c.want[i].x) << c.what << " item " << i;
            EXPECT_FLOAT_EQ(f.rects[i].Min.y, c.want[i].y) << c.what << " item " << i;
            EXPECT_FLOAT_EQ(f.rects[i].Max.x, c.want[i].z) << c.what << " item " << i;
            EXPECT_FLOAT_EQ(f.rects[i].Max.y, c.want[i].w) << c.what << " item " << i;
        }
        // The height is counted from the top of the first line, without the starting y of 5.
        EXPECT_FLOAT_EQ(f.height, c.height) << c.what;
    }
}

TEST(LinkCard, TheFirstWebLinkOutsideTheServiceGetsTheCard) {
    const ui::chat::Thread thread;
    struct Case {
        const char* text;
        const char* base;
        std::optional<std::string> link;
    };
    // The first link alone decides: in the third case it belongs to the service, and the other
    // address after it is not tried. Slashes at the end of the base do not matter, be there one or
    // two.
    const std::vector<Case> cases = {
        {"see https://example.com/a then", "https://chat.example", "https://example.com/a"},
        {"http://plain.example", "https://chat.example", "http://plain.example"},
        {"https://chat.example/rooms/2 and https://other.example", "https://chat.example//", std::nullopt},
        {"https://chat.example/x", "https://chat.example/", std::nullopt},
        {"www.example.com has no scheme", "https://chat.example", std::nullopt},
        {"no link at all", "https://chat.example", std::nullopt},
        {"https://example.com", "", std::nullopt},  // an empty base matches every link
    };
    for (const auto& c : cases) EXPECT_EQ(ui::chat::preview_link(c.text, thread, c.base), c.link) << c.text;
    // Whole points, a little over half the width: 199 / 380 and 157 / 300 are both about 0.52.
    EXPECT_EQ(ui::chat::card_picture_height(380), 199.f);
    EXPECT_EQ(ui::chat::card_picture_height(300), 157.f);
}

TEST(Attachments, PicturesFitTheirBoxAndTheColumnAndAreNeverEnlarged) {
    struct Case {
        ImVec2 source;
        bool several;
        float column;
        ImVec2 want;
    };
    // One factor scales both sides, so the shape is kept. A lone picture is at most 240 high:
    // 400x1600 is scaled by 0.15 to 60x240. With several files the box is smaller, and 300x225 is
    // halved to 150x112.5. A column of 200 brings 1200x600 down to 200x100, and 100x50 already
    // fits and stays as it is.
    const std::vector<Case> cases = {
        {{600, 480}, false, 600, {300, 240}},
        {{300, 225}, true, 600, {150, 112.5f}},
        {{100, 50}, false, 600, {100, 50}},
        {{1200, 600}, false, 200, {200, 100}},
        {{400, 1600}, false, 600, {60, 240}},
    };
    for (const auto& c : cases) {
        const ImVec2 got = ui::chat::thumbnail_size(c.source, c.several, c.column);
        EXPECT_FLOAT_EQ(got.x, c.want.x) << c.source.x << "x" << c.source.y;
        EXPECT_FLOAT_EQ(got.y, c.want.y) << c.source.x << "x" << c.source.y;
    }
}

TEST(Attachments, PicturesAreImageTypesAndVideosSayTheyAreSavedToPlay) {
    // The whole prefix "image/" is needed, slash included, as the three refusals show.
    EXPECT_TRUE(ui::chat::is_picture("image/png"));
    EXPECT_FALSE(ui::chat::is_picture("image"));
    EXPECT_FALSE(ui::chat::is_picture("image-png"));
    EXPECT_FALSE(ui::chat::is_picture("imag/"));
    protocol::FileRef f;
    // 1500000 / (1024 * 1024) is 1.43, so sizes count in steps of 1024 here as well.
    f.size = 1500000;
    f.mime = "application/pdf";
    EXPECT_EQ(ui::chat::file_size_line(f), "1.4 MB");
    f.mime = "video/mp4";
    f.size = 1023;
    EXPECT_EQ(ui::chat::file_size_line(f), "1023 B \xC2\xB7 save to play");
}

TEST(ReactionTip, ItIsSizedByItsNamesAndPlacedAboveTheChipOrBelowNearTheTop) {
    const ImRect content({0, 0}, {800, 600});
    const ImRect chip({400, 300}, {450, 324});
    test::Driver d{{800, 600}};
    ImVec2 one, twelve, high, edge;
    // The sizes are taken inside a drawn frame because they depend on measured text. Placing works
    // on rects alone, which is why it can also be called after the frame below.
    d.set_screen([&] {
        one = ui::chat::reaction_tip_size({"Al"});
        twelve = ui::chat::reaction_tip_size(std::vector<std::string>(12, std::string(80, 'W')));
        high = ui::chat::reaction_tip_place({{400, 30}, {450, 54}}, one, content);
        edge = ui::chat::reaction_tip_place({{0, 300}, {40, 324}}, twelve, content);
    });
    d.frame();
    EXPECT_FLOAT_EQ(one.x, 60) << "at least 60 wide";
    // One name takes a line of 19.575, and 43 is added whatever the number of names.
    EXPECT_FLOAT_EQ(one.y, 19.575f + 43);
    EXPECT_FLOAT_EQ(twelve.x, 220) << "at most 220 wide";
    EXPECT_FLOAT_EQ(twelve.y, 10 * 19.575f + 43) << "capped at ten names; the rest scroll";
    const ImVec2 above = ui::chat::reaction_tip_place(chip, one, content);
    // The tip ends 8 points above the chip and is centred on it: the chip's middle is 425 and half
    // the width is 30.
    EXPECT_FLOAT_EQ(above.y, 300 - one.y - 8);
    EXPECT_FLOAT_EQ(above.x, 425 - 30);
    // Above the chip it would start at 30 - 62.575 - 8, which is outside the content, so it goes 8
    // points under the chip's bottom at 54.
    EXPECT_FLOAT_EQ(high.y, 54 + 8) << "near the top it opens below the chip";
    // Centred on the chip at x 20, a tip of 220 would start at -90; it is pushed back to the
    // margin.
    EXPECT_FLOAT_EQ(edge.x, 6) << "kept 6 points inside";
}

class UnderBubble : public ::testing::Test {
protected:
    void SetUp() override {
        test::open_general(h);
        // The chips compare this id with those who reacted to tell the user's own reaction, and
        // the tests use "db-1" for it.
        h.app.my_id = "db-1";
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
    }
    // The id comes from the count before the push, so the first message of an empty room is "m-0".
    // The reference points into the vector: finish with it before adding another message.
    app::Msg& add(std::string text, std::string sender = "db-2") {
        h.app.room_msgs.push_back(
            test::room_line(fmt::format("m-{}", h.app.room_msgs.size()), std::move(text), sender));
        return h.app.room_msgs.back();
    }
    // Reading takes the commands away, so a call gives what was sent since the last one. The tests
    // rely on this to tell a repeated request from an old one.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : h.net.sent()) out.push_back(test::describe_command(c));
        return out;
    }
    // Label and value together pick the widget: a chip's value is its count, followed by "own"
    // when the user is among those who reacted, and a picture's value is "picture".
    const ui::kit::WidgetEntry* with_value(std::string_view label, std::string_view value) {
        for (const auto& e : ui::kit::widget_log())
            if (e.label == label && e.value == value) return &e;
        return nullptr;
    }
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
};

TEST_F(UnderBubble, AChipCountsItsPeopleMarksOwnAndAClickTogglesTheReaction) {
    auto& m = add("hello");
    m.reactions = {{"\xF0\x9F\x91\x8D", {"db-2", "db-1"}}, {"\xF0\x9F\x94\xA5", {"db-3"}}, {"\xF0\x9F\x8E\x89", {}}};
    d.frames(4);
    EXPECT_TRUE(with_value("\xF0\x9F\x91\x8D", "2 own"));
    const auto* fire = with_value("\xF0\x9F\x94\xA5", "1");
    ASSERT_TRUE(fire);
    EXPECT_FALSE(d.find("\xF0\x9F\x8E\x89")) << "a reaction nobody gave has no chip";
    const auto* own = with_value("\xF0\x9F\x91\x8D", "2 own");
    EXPECT_LT(own->rect.Max.x, fire->rect.Min.x) << "others' chips run left to right";
    (void)h.net.sent();
    // Whatever drawing the room had sent was drained just before, so a reaction found now comes
    // from the press.
    d.press_at(fire->rect.GetCenter());
    std::vector<std::pair<std::string, std::string>> reactions;
    // Other commands may be sent along with it, so just the reactions are kept; the comparison
    // then demands exactly one, with the right message and emoji.
    for (const auto& c : h.net.sent())
        if (auto* ws = std::get_if<net::NetCommand::Ws>(&c.kind))
            if (auto* r = ws->message.get_if<CM::Reaction>()) reactions.emplace_back(r->message_id, r->emoji);
    EXPECT_EQ(reactions, (std::vector<std::pair<std::string, std::string>>{{"m-0", "\xF0\x9F\x94\xA5"}}));
}

TEST_F(UnderBubble, OwnChipsHugTheRightEdgeAndHoveringNamesWhoReacted) {
    auto& m = add("mine", "db-1");
    m.reactions = {{"\xF0\x9F\x91\x8D", {"db-2", "db-1"}}, {"\xF0\x9F\x94\xA5", {"db-2"}}};
    // A reaction holds ids alone, so the list can name this member only if the room's users
    // include them.
    h.app.room_users.push_back({});
    h.app.room_users.back().id = "db-2";
    h.app.room_users.back().name = "Brook Mendel";
    d.frames(4);
    const auto* first = with_value("\xF0\x9F\x91\x8D", "2 own");
    const auto* second = with_value("\xF0\x9F\x94\xA5", "1");
    ASSERT_TRUE(first && second);
    EXPECT_GT(first->rect.Min.x, second->rect.Max.x) << "an own message's chips run right to left";
    // The list is drawn on hovering, so frames follow each move before looking for names.
    d.move_to(first->rect.GetCenter());
    d.frames(2);
    EXPECT_TRUE(d.find("Brook Mendel"));
    EXPECT_TRUE(d.find("Ada"));
    // A point away from the chips. That "Ada" is then not found also shows the earlier match came
    // from the list and not from elsewhere on the screen.
    d.move_to({10, 400});
    d.frames(2);
    EXPECT_FALSE(d.find("Ada")) << "the list stays after the pointer left";
}

TEST_F(UnderBubble, TheCardAppearsOnceItsPreviewHasArrivedAndNotForANoneAnswer) {
    add("look at https://example.com/page");
    add("and https://none.example");
    // Needed for any card: preview_link takes an empty base as matching each link and would give
    // none.
    h.app.config.base_url = "https://chat.example";
    d.frames(3);
    EXPECT_FALSE(d.find("Example page"));
    auto s = sent();
    // Three frames were drawn and the count is still two, one for each address, so a pending
    // request is not repeated.
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const std::string& c) { return c.find("LinkPreview") != std::string::npos; }), 2)
        << fmt::format("{}", fmt::join(s, "; "));
    protocol::LinkPreview p;
    p.url = "https://example.com/page";
    p.title = "Example page";
    p.site = "Example";
    h.app.link_previews["https://example.com/page"] = p;
    // An entry without a preview is an answer too: it yields no card, and being present it keeps
    // the address from being asked for again.
    h.app.link_previews["https://none.example"] = std::nullopt;
    d.frames(3);
    const auto* card = d.find("Example page");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->role, ui::kit::Role::Link);
    EXPECT_EQ(card->value, "https://example.com/page");
    d.frames(2);
    s = sent();
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const std::string& c) { return c.find("LinkPreview") != std::string::npos; }), 0)
        << "each address is asked for once";
}

TEST_F(UnderBubble, PicturesAskForTheirThumbnailOnceAndAClickOpensTheViewerFilesHaveSave) {
    auto& m = add("");
    protocol::FileRef pic;
    pic.id = 7;
    pic.filename = "cat.png";
    pic.mime = "image/png";
    pic.width = 800;
    pic.height = 600;
    protocol::FileRef doc;
    doc.id = 8;
    doc.filename = "report.pdf";
    doc.mime = "application/pdf";
    doc.size = 1600;
    m.files = {pic, doc};
    d.frames(4);
    auto s = sent();
    // Four frames, one request: the picture is asked for once and the document not at all.
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const std::string& c) { return c.find("Image") != std::string::npos; }), 1)
        << fmt::format("{}", fmt::join(s, "; "));
    const auto* shown = with_value("cat.png", "picture");
    ASSERT_TRUE(shown);
    // Until the texture is there the size comes from the file's own 800x600, scaled to the width
    // of 150 used when a message has several files.
    EXPECT_FLOAT_EQ(shown->rect.GetWidth(), 150) << "two files: the small box";
    EXPECT_TRUE(d.find("report.pdf"));
    EXPECT_TRUE(d.find("Save"));
    // Keyed by the file's id. The texture is 100x50, unlike the 800x600 the file states, so the
    // width tells which of the two was used; being smaller than the box it is not enlarged.
    h.app.images[7] = std::make_shared<app::TexturePicture>(1, 100, 50, nullptr);
    d.frames(2);
    // Looked up anew, since the frames in between have refilled the widget log.
    shown = with_value("cat.png", "picture");
    ASSERT_TRUE(shown);
    EXPECT_FLOAT_EQ(shown->rect.GetWidth(), 100) << "the texture's own size once it has arrived";
    d.press_at(shown->rect.GetCenter());
    ASSERT_TRUE(h.app.viewer);
    EXPECT_EQ(h.app.viewer->id, 7);
}

}  // namespace
}  // namespace tarnwick
