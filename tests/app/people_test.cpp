// Who a user is from the lists the client holds, the profile card, and the
// theme choice.
#include <gtest/gtest.h>

#include "config/config.hpp"
#include "support/app_harness.hpp"

namespace tarnwick::app {
namespace {

using test::AppHarness;

// Ann (db-5) is a member called "Ann M", an accepted contact nicknamed
// "Annie", present as "Ann P"; Bo (db-6) is a pending contact with a
// nickname; db-8 is a partner still loading; guest-1 is nobody's.
void fill(App& a) {
    a.my_id = "db-1";
    a.me = protocol::UserInfo{.id = 1, .name = "Me", .photo_url = std::nullopt};
    // The own row has a photo here while a.me has none, which shows which of the two a lookup
    // uses. The two Twins differ in id and photo, so their order in the list decides which one a
    // name finds.
    a.members = {protocol::MemberInfo{.id = 5, .name = "Ann M", .role = "admin", .photo_url = "http://p/m5",
                                      .username = "ann_m"},
                 protocol::MemberInfo{.id = 1, .name = "Me", .photo_url = "http://p/m1"},
                 protocol::MemberInfo{.id = 9, .name = "Twin", .photo_url = "http://p/first"},
                 protocol::MemberInfo{.id = 10, .name = "Twin", .photo_url = "http://p/second"}};
    // Both contacts have a nickname but only one is accepted, so the pair shows whether the status
    // is respected.
    a.contact_rows = {protocol::ContactRow{.id = 1, .user_id = 5, .username = "ann_c", .name = "Ann C",
                                           .nickname = "Annie", .status = "accepted"},
                      protocol::ContactRow{.id = 2, .user_id = 6, .username = "bo", .name = "Bo",
                                           .nickname = "Bobby", .status = "pending"}};
    // Neither present user has a user name, and db-5 has another name and photo here than in the
    // member list.
    a.room_users = {protocol::UserData{.id = "db-5", .name = "Ann P", .photo_url = "http://p/u5"},
                    protocol::UserData{.id = "db-11", .name = "Present", .role = "guest"}};
    a.contacts = {Contact{.peer_id = "db-8", .name = "Loading...", .photo = "http://p/c8"},
                  Contact{.peer_id = "db-6", .name = "Bo Partner"}};
}

TEST(People, LookupsTakeTheFirstSourceThatKnows) {
    AppHarness h;
    fill(h.app);
    // The lookups run on a const App, so they cannot create partner entries as contact_mut does.
    const App& a = h.app;
    struct Case {
        std::string id;
        std::string contact_name, display_name;
        std::optional<std::string> photo, handle;
    } cases[] = {
        {"db-5", "Annie", "Annie", "http://p/u5", std::nullopt},
        {"db-6", "Bo Partner", "Bo Partner", std::nullopt, "@bo"},
        {"db-8", "Loading...", "Loading...", "http://p/c8", std::nullopt},
        {"db-1", "db-1", "Me", std::nullopt, std::nullopt},
        {"db-11", "db-11", "Present", std::nullopt, std::nullopt},
        {"guest-1", "guest-1", "Someone", std::nullopt, std::nullopt},
    };
    // For db-5 the accepted nickname "Annie" wins over both "Ann M" and "Ann P", and the photo
    // comes from the present users, not the members. For db-6 the pending nickname "Bobby" is
    // passed over in favour of the partner entry. The own photo is empty despite the member row,
    // and an unknown guest is shown as "Someone" while contact_name falls back to the id.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(a.contact_name(c.id), c.contact_name);
        EXPECT_EQ(a.display_name_of(c.id), c.display_name);
        EXPECT_EQ(a.photo_for(c.id), c.photo);
        if (c.id != "db-5") {
            EXPECT_EQ(a.handle_for(c.id), c.handle);
        }
    }
    // A present user without a user name falls through to the member list.
    EXPECT_EQ(a.handle_for("db-5"), "@ann_m");
    // person() prefers the member row, so name and photo differ from the lookups above, which gave
    // "Annie" and the photo u5.
    EXPECT_EQ(a.person("db-5"), (Person{"Ann M", "admin", "http://p/m5", "ann_m"}));
    // A contact row supplies its plain name here, never the nickname "Bobby".
    EXPECT_EQ(a.person("db-6"), (Person{"Bo", "", std::nullopt, "bo"}));
    EXPECT_EQ(a.person("db-11"), (Person{"Present", "guest", std::nullopt, std::nullopt}));
    EXPECT_EQ(a.person("guest-1"), Person{});
}

TEST(People, ProfileCards) {
    AppHarness h;
    fill(h.app);
    Rect anchor{1, 2, 3, 4};
    // Both popups are open beforehand, because opening a card has to close them.
    h.app.reaction_menu = "m1";
    h.app.emoji_open = true;

    // The caller passes no name and no photo, so the card must fill them from what person() finds,
    // and it still asks the service for the full profile.
    h.app.open_profile_card("db-5", anchor, "", std::nullopt, "");
    ASSERT_TRUE(h.app.card);
    EXPECT_EQ(h.app.card->name, "Ann M");
    EXPECT_EQ(h.app.card->photo, "http://p/m5");
    EXPECT_EQ(h.app.card->anchor, anchor);
    EXPECT_FALSE(h.app.card->can_message);
    EXPECT_FALSE(h.app.reaction_menu || h.app.emoji_open);
    EXPECT_EQ(h.sent(), std::vector<std::string>{"Rest:UserProfile:5"});

    h.app.open_profile_card("guest-1", anchor, "Guest", std::nullopt, "");
    // The call for a guest changes nothing, so the earlier card stays open.
    EXPECT_EQ(h.app.card->user_id, "db-5") << "guests have no card";

    h.app.open_profile_card("db-1", anchor, "hint", std::nullopt, "");
    // The own name replaces the "hint" that the caller passed.
    EXPECT_EQ(h.app.card->name, "Me");
    EXPECT_EQ(h.app.card->can_message, true);
    EXPECT_TRUE(h.sent().empty()) << "the own card asks nothing";

    // Mentions carry names; two members sharing one open the first.
    h.app.open_mentioned("Twin", anchor);
    EXPECT_EQ(h.app.card->user_id, "db-9");
    EXPECT_EQ(h.app.card->photo, "http://p/first");
    // No member is called "Ann P", so the match comes from the present users. The card keeps the
    // mentioned name although the member row of db-5 says "Ann M".
    h.app.open_mentioned("Ann P", anchor);
    EXPECT_EQ(h.app.card->user_id, "db-5");
    EXPECT_EQ(h.app.card->name, "Ann P");
    h.app.open_mentioned("ann p", anchor);
    // "ann p" matches nobody, so the card from the previous mention is left as it was.
    EXPECT_EQ(h.app.card->name, "Ann P") << "names compare exactly";
}

TEST(Themes, ChoiceIsSavedAndSentOnlyWhenSignedIn) {
    AppHarness h;
    h.app.theme = h.app.config.theme = "system";
    // An unknown theme name is refused before anything changes: the current theme stays and no
    // file is written.
    h.app.choose_theme(h.ctx, "sepia");
    EXPECT_EQ(h.app.theme, "system");
    EXPECT_FALSE(std::filesystem::exists(*config::config_path()));

    h.app.choose_theme(h.ctx, "paper");
    EXPECT_EQ(h.app.theme, "paper");
    // The file is read back from disk, which shows that the choice was saved and not just held in
    // memory.
    EXPECT_EQ(config::load_from(*config::config_path()).theme, "paper");
    EXPECT_TRUE(h.sent().empty()) << "signed out: local only";

    // Having a token is enough to count as signed in here, and the choice then goes to the service
    // as well.
    h.app.token = "tok";
    h.app.choose_theme(h.ctx, "graphite");
    EXPECT_EQ(h.sent(), std::vector<std::string>{"Rest:SaveTheme:graphite"});

    // The service's choice: taken without sending it back; the same theme
    // leaves the file alone.
    std::filesystem::remove(*config::config_path());
    h.app.adopt_theme(h.ctx, "graphite");
    // The file was removed just before, so its absence shows that adopting the current theme
    // writes nothing.
    EXPECT_FALSE(std::filesystem::exists(*config::config_path()));
    h.app.adopt_theme(h.ctx, "midnight");
    EXPECT_EQ(h.app.theme, "midnight");
    EXPECT_EQ(config::load_from(*config::config_path()).theme, "midnight");
    // This covers both adopted themes: sending one back would only return the service's own choice
    // to it.
    EXPECT_TRUE(h.sent().empty());
}

}  // namespace
}  // namespace tarnwick::app
