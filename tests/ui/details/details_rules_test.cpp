// The details pane's rules: the members' order, names, chips and presence,
// the shared files' second line, the pins' text and the history search's
// sending and messages.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "support/fake_dialogs.hpp"
#include "ui/details/details.hpp"

namespace tarnwick {
namespace {

// Builds one member record. Without a role the optional stays empty, so only ownership of the room
// can give the row a chip. Fields with no parameter here, such as username, are set on the record
// afterwards.
protocol::MemberInfo member(std::int32_t id, std::string name, bool online, std::optional<std::string> role = {}) {
    protocol::MemberInfo m;
    m.id = id;
    m.name = std::move(name);
    m.online = online;
    m.role = std::move(role);
    return m;
}

// Reduces the rows to their names in row order, so one vector comparison checks both the order and
// the count.
std::vector<std::string> names(const std::vector<ui::MemberRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.name);
    return out;
}

class Members : public ::testing::Test {
protected:
    // Room 7 with owner 3 is the only listed room. The chips test depends on both numbers: it
    // looks up a listed owner through 7 and an unlisted room through 99.
    void SetUp() override {
        protocol::RoomInfo r;
        r.id = 7;
        r.owner_id = 3;
        h.app.rooms = {r};
    }
    test::AppHarness h{test::SignedIn::ada};
};

TEST_F(Members, OnlineBeforeOfflineThenByLowerCasedNameTiesKeepTheirOrder) {
    // Alice (id 4) and alice (id 8) are equal once lower-cased, so their input order decides and
    // id 4 stays first. Aaron sorts before every online name but is offline, so he comes after
    // bob.
    h.app.members = {member(5, "bob", true), member(6, "Aaron", false), member(4, "Alice", true),
                     member(8, "alice", true), member(9, "Zed", false)};
    EXPECT_EQ(names(ui::member_rows(h.app, 7)), (std::vector<std::string>{"Alice", "alice", "bob", "Aaron", "Zed"}));
}

TEST_F(Members, TheUserIsOnlineWhateverTheServiceSaysAndTheFirstRecordDecidesForOthers) {
    // Member 1 is the signed-in user and shows online although the record says false. Member 2
    // appears twice, and both rows take the online state of the first record. Neither duplicate is
    // dropped, hence three rows.
    h.app.members = {member(1, "Ada", false), member(2, "Brook", true), member(2, "Brook", false)};
    const auto rows = ui::member_rows(h.app, 7);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& r : rows) EXPECT_TRUE(r.online) << r.name << " " << r.id;
}

TEST_F(Members, ChipsHandlesAndKnownNames) {
    // Nobody here is online or the user, so the rows sort by name alone: Admin Abe, Moderator,
    // Owner Olga, Plain. The indices below refer to that order and not to the input order.
    h.app.members = {member(3, "Owner Olga", false, "admin"), member(4, "Admin Abe", false, "superadmin"),
                     member(5, "Moderator", false, "moderator"), member(6, "Plain", false)};
    // Index 1 is Abe in the input; after sorting he is row 0. The other members have no username
    // and get an empty handle.
    h.app.members[1].username = "abe";
    const auto rows = ui::member_rows(h.app, 7);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "Admin Abe");
    EXPECT_EQ(rows[0].chip, "Admin");
    EXPECT_EQ(rows[0].handle, "@abe");
    EXPECT_EQ(rows[2].name, "Owner Olga");
    EXPECT_EQ(rows[2].chip, "Owner") << "the room's owner before the account's role";
    EXPECT_FALSE(rows[1].chip) << "only admin and superadmin are administrators";
    EXPECT_FALSE(rows[3].chip);
    EXPECT_EQ(rows[3].handle, "");
    // The same record falls back to its account role here: Olga keeps row 2, but without an owner
    // to match, her "admin" role gives the chip.
    EXPECT_EQ(ui::member_rows(h.app, 99)[2].chip, std::optional<std::string_view>("Admin"))
        << "a room the list does not hold has no owner";
}

TEST(SharedFiles, SizesCrossTheirUnitsAtTheStatedBoundaries) {
    // Kilobytes round to the nearest whole number: 1535 / 1024 is just under 1.5 and gives 1,
    // while 1536 is exactly 1.5 and gives 2. The unit is chosen before rounding, so 1048575 stays
    // at "1024 KB". Megabytes keep one decimal: 5767168 / 1048576 = 5.5.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 B"},          {1023, "1023 B"},      {1024, "1 KB"},        {1535, "1 KB"},
        {1536, "2 KB"},      {1048575, "1024 KB"},  {1048576, "1.0 MB"},   {5767168, "5.5 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ui::file_size_text(bytes), text) << bytes;
}

TEST(SharedFiles, TheSecondLineLeavesOutWhatIsMissing) {
    protocol::RoomFile f;
    f.size = 2048;
    // A time that cannot be parsed counts as missing, and its separator goes with it.
    f.created_at = "not a time";
    EXPECT_EQ(ui::file_line(f), "2 KB");
    f.uploader = "Brook";
    EXPECT_EQ(ui::file_line(f), "Brook \xC2\xB7 2 KB");
    f.created_at = "2026-03-05T12:00:00Z";
    const std::string date = ui::file_date_text(f.created_at);
    // Only the length and the year are fixed here; the month and day stay unchecked, and the full
    // line below is built from this same text.
    ASSERT_EQ(date.size(), 13u) << date;
    EXPECT_EQ(date.substr(0, 6), "2026. ");
    EXPECT_EQ(ui::file_line(f), "Brook \xC2\xB7 " + date + " \xC2\xB7 2 KB");
}

// Only a picture goes to the viewer: any other file would be downloaded
// there, fail to decode and spin for ever, so it is saved like an attachment.
TEST(SharedFiles, APictureOpensInTheViewerAndAnyOtherFileIsSaved) {
    test::AppHarness h{test::SignedIn::ada};
    test::FakeDialogs dialogs;
    // The path the fake hands back when asked where to save, so the save goes ahead without a real
    // dialog.
    dialogs.save_answer = h.dir.path / "plan.pdf";
    protocol::RoomFile pdf;
    pdf.id = 7;
    pdf.filename = "plan.pdf";
    pdf.mime = "application/pdf";
    ui::open_shared_file(h.app, pdf);
    EXPECT_FALSE(h.app.viewer);
    ASSERT_EQ(dialogs.saved.size(), 1u);
    const auto saves = h.rest_ops<net::Rest::SaveFile>();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].file.id, 7);

    // A copy of the PDF record that differs only in id, name and type, so nothing else can explain
    // the other outcome.
    protocol::RoomFile photo = pdf;
    photo.id = 8;
    photo.filename = "beach.jpg";
    photo.mime = "image/jpeg";
    ui::open_shared_file(h.app, photo);
    ASSERT_TRUE(h.app.viewer);
    EXPECT_EQ(h.app.viewer->id, 8);
    EXPECT_EQ(dialogs.saved.size(), 1u) << "nothing is saved before the viewer's own Save";
}

TEST(Pins, FilesOnlyShowAClipAndLongTextsAreCutOnOneLine) {
    app::Msg m;
    // Text made only of white space counts as no text, so the paperclip stands in for it.
    m.text = "  \n ";
    EXPECT_EQ(ui::pin_text(m), "\xF0\x9F\x93\x8E");
    m.text = "kept";
    EXPECT_EQ(ui::pin_text(m), "kept");
    EXPECT_EQ(ui::one_line("two\nlines"), "two lines");
    // The line break becomes a space. The first 160 characters are then 159 letters and that
    // space, which is dropped before the ellipsis is added.
    const std::string longer = std::string(159, 'a') + " \n" + std::string(20, 'b');
    EXPECT_EQ(ui::one_line(longer), std::string(159, 'a') + "\xE2\x80\xA6") << "cut at 160, trailing space dropped";
}

TEST(HistorySearch, SendsEachNewTrimmedQueryOfTwoCharactersOnce) {
    using S = ui::SearchStep::Shown;
    // query is the raw field text, sent the last query sent and done the last one answered; hits
    // and room say whether there are hits to show and a room to search.
    struct Case {
        const char* what;
        const char* query;
        const char* sent;
        const char* done;
        bool hits, room;
        std::optional<std::string> send;
        S shown;
    };
    // Queries are trimmed before they are compared, so "  ab " equals the sent "ab" and does not
    // go out again. "No match" needs done to equal the query: with "abcd" typed and only "abc"
    // answered, the state is still waiting.
    const Case cases[] = {
        {"one character", "a", "", "", false, true, std::nullopt, S::TypeMore},
        {"two letters", "ab", "", "", false, true, "ab", S::Waiting},
        {"the same with spaces", "  ab ", "ab", "", false, true, std::nullopt, S::Waiting},
        {"two emoji are two characters", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", "", "", false, true,
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", S::Waiting},
        {"older hits stay while a new query is out", "abc", "abc", "ab", true, true, std::nullopt, S::Hits},
        {"the answer for exactly this query is empty", "abc", "abc", "abc", false, true, std::nullopt, S::NoMatch},
        {"an empty answer for another query", "abcd", "abcd", "abc", false, true, std::nullopt, S::Waiting},
        {"not in a room", "ab", "", "", false, false, std::nullopt, S::Waiting},
    };
    for (const Case& c : cases) {
        const ui::SearchStep step = ui::search_step(c.query, c.sent, c.done, c.hits, c.room);
        EXPECT_EQ(step.send, c.send) << c.what;
        EXPECT_EQ(step.shown, c.shown) << c.what;
    }
}

}  // namespace
}  // namespace tarnwick
