// The Contacts card in the headless driver: the filter and its groups, the
// people search with each relation's buttons, the nickname editor, the
// "More" menu, and what every recorded action does; the requests pill and
// the contact-requests dialog's body.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "theme/theme.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/home/contacts_card.hpp"
#include "ui/home/home.hpp"
#include "kit/id.hpp"
#include "kit/overlay.hpp"
#include "kit/panels.hpp"
#include "ui/home/requests_pill.hpp"

namespace tarnwick {
namespace {

using ui::home::Act;
using ui::kit::id_of;

// The first tests call group_contacts on a list of rows and carry_out on an app state, with
// nothing drawn. The Card fixture then draws the contacts card alone and works it by label, by id
// or by row, while Pill and RequestsDialog borrow its helpers and draw their own part of the
// interface. Clicks are checked by the requests that rest_ops returns or by the app state. Row ids
// and user ids are different numbers throughout: accepting, removing and naming a contact go by
// the row's id, while a new request and a conversation go by the user's.
protocol::ContactRow row(std::int32_t id, std::int32_t user, std::string name, std::string status,
                         std::string direction = "", bool online = false) {
    protocol::ContactRow r;
    r.id = id;
    r.user_id = user;
    r.name = std::move(name);
    r.status = std::move(status);
    r.direction = std::move(direction);
    r.online = online;
    return r;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the
// membership. The groups hold pointers, so the rows they were made from must still be alive here.
std::vector<std::string> names(const std::vector<const protocol::ContactRow*>& rows) {
    std::vector<std::string> out;
    for (const auto* r : rows) out.push_back(r->name);
    return out;
}

TEST(ContactFilter, MatchesNicknameNameOrUserNameInAnyCaseWithoutLeadingAts) {
    std::vector<protocol::ContactRow> rows{row(1, 11, "Ada Lovelace", "accepted"),
                                           row(2, 12, "Brook", "accepted"),
                                           row(3, 13, "Cyrus", "pending", "incoming"),
                                           row(4, 14, "Dara", "pending", "outgoing")};
    rows[1].nickname = "Auntie B";
    // This is Cyrus's row, so the filter "ada" finds him by user name and Ada Lovelace by name.
    rows[2].username = "ADA_fan";
    struct Case {
        const char* filter;
        std::vector<std::string> requests, contacts, sent;
    };
    // The filter "  @@ada " loses its outer spaces and both ats and is compared as "ada". A lone
    // "@" leaves nothing, which acts like the empty filter and lets all the rows through. Pending
    // rows are split by direction: incoming ones are requests, outgoing ones are sent.
    const std::vector<Case> cases{
        {"", {"Cyrus"}, {"Ada Lovelace", "Brook"}, {"Dara"}},
        {"  @@ada ", {"Cyrus"}, {"Ada Lovelace"}, {}},  // name and user name
        {"AUNTIE", {}, {"Brook"}, {}},                  // the nickname
        {"@", {"Cyrus"}, {"Ada Lovelace", "Brook"}, {"Dara"}},
        {"zed", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto g = ui::home::group_contacts(rows, c.filter);
        EXPECT_EQ(names(g.requests), c.requests) << c.filter;
        EXPECT_EQ(names(g.contacts), c.contacts) << c.filter;
        EXPECT_EQ(names(g.sent), c.sent) << c.filter;
    }
}

TEST(ContactFilter, OnlineContactsComeFirstKeepingTheServicesOrderWithin) {
    std::vector<protocol::ContactRow> rows{row(1, 11, "A", "accepted"), row(2, 12, "B", "accepted", "", true),
                                           row(3, 13, "C", "accepted"), row(4, 14, "D", "accepted", "", true)};
    // B and D are online and move to the front, but B stays before D and A before C, as in the
    // list passed in.
    EXPECT_EQ(names(ui::home::group_contacts(rows, "").contacts), (std::vector<std::string>{"B", "D", "A", "C"}));
    for (auto& r : rows) r.online = false;
    EXPECT_EQ(names(ui::home::group_contacts(rows, "").contacts), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST(ContactActs, EachActionSendsItsRequestOrChangesTheState) {
    test::AppHarness h{test::SignedIn::ada};
    ui::home::carry_out(h.app, Act{Act::Request{"Brook", 2}});
    auto req = h.rest_ops<net::Rest::RequestContact>();
    ASSERT_EQ(req.size(), 1u);
    // The action names the person first and the request gives the user id first, so the two values
    // change places on the way.
    EXPECT_EQ(req[0], (net::Rest::RequestContact{2, "Brook"}));

    ui::home::carry_out(h.app, Act{Act::Accept{7}});
    EXPECT_EQ(h.rest_ops<net::Rest::AcceptContact>(), (std::vector{net::Rest::AcceptContact{7}}));
    ui::home::carry_out(h.app, Act{Act::Remove{8}});
    EXPECT_EQ(h.rest_ops<net::Rest::RemoveContact>(), (std::vector{net::Rest::RemoveContact{8}}));

    // Only opens the editor: the row's id and the starting text go into nickname_edit, and the
    // request waits for SaveNickname.
    ui::home::carry_out(h.app, Act{Act::EditNickname{9, "Bee"}});
    EXPECT_EQ(h.app.nickname_edit, (std::pair<std::int32_t, std::string>{9, "Bee"}));
    ui::home::carry_out(h.app, Act{Act::SaveNickname{9, "  "}});
    EXPECT_FALSE(h.app.nickname_edit);
    EXPECT_EQ(h.rest_ops<net::Rest::SetNickname>(), (std::vector{net::Rest::SetNickname{9, "  "}}))
        << "a blank nickname goes as typed";
    h.app.nickname_edit = std::pair{9, std::string("x")};
    ui::home::carry_out(h.app, Act{Act::CancelNickname{}});
    EXPECT_FALSE(h.app.nickname_edit);
    // The rest_ops calls above have taken out what was sent before, so an empty list here shows
    // that cancelling sends nothing.
    EXPECT_TRUE(h.net.sent().empty());
}

TEST(ContactActs, SearchEveryoneTakesAFilterThatIsNotBlank) {
    test::AppHarness h{test::SignedIn::ada};
    // A filter with text is carried over as it stands, spaces included. A blank one leaves the
    // earlier query "kept" in place, yet the find mode is switched on in both cases.
    for (auto [filter, query] : {std::pair{" bro ", " bro "}, std::pair{"   ", "kept"}}) {
        h.app.find_mode = false;
        h.app.find_query = "kept";
        h.app.contact_filter = filter;
        ui::home::carry_out(h.app, Act{Act::SearchEveryone{}});
        EXPECT_TRUE(h.app.find_mode);
        EXPECT_EQ(h.app.find_query, query);
    }
}

TEST(ContactActs, MessageOpensTheConversationWithTheGivenNameRoleAndPhoto) {
    test::AppHarness h{test::SignedIn::ada};
    // Starts on the other tab, so that the move to Chats can be seen.
    h.app.home_tab = app::HomeTab::Contacts;
    ui::home::carry_out(h.app, Act{Act::Message{"Brook", "admin", std::string("/p/2.png"), 2}});
    EXPECT_EQ(h.app.view, app::View::pm_of("db-2"));
    EXPECT_EQ(h.app.home_tab, app::HomeTab::Chats);
    ASSERT_FALSE(h.app.contacts.empty());
    const auto& partner = h.app.contact_mut("db-2");
    EXPECT_EQ(partner.name, "Brook");
    EXPECT_EQ(partner.subtitle, "admin");
    EXPECT_EQ(partner.photo, "/p/2.png");
    // From a search hit: no role, no photo; what the partner had stays.
    ui::home::carry_out(h.app, Act{Act::Message{"Brook B", "", std::nullopt, 2}});
    // An empty role and a missing photo mean that nothing is known, so they do not overwrite
    // "admin" and "/p/2.png"; the name is replaced each time.
    EXPECT_EQ(h.app.contact_mut("db-2").subtitle, "admin");
    EXPECT_EQ(h.app.contact_mut("db-2").photo, "/p/2.png");
    EXPECT_EQ(h.app.contact_mut("db-2").name, "Brook B");
}

class Card : public ::testing::Test {
protected:
    void SetUp() override {
        theme::set_touch_targets(false);
        h.app.token = "t";
        d.set_screen([this] {
            ui::kit::begin_screen(id_of("screen"));
            ui::kit::begin_central(id_of("card"));
            ui::home::contacts(h.app);
            ui::kit::end_central();
            ui::kit::end_screen();
        });
        d.frames(3);
    }
    // Sets the rows before it draws, so the first frame after the call already sees them and the
    // widget log matches the new list.
    void contacts(std::vector<protocol::ContactRow> rows) {
        h.app.contact_rows = std::move(rows);
        d.frames(2);
    }
    // Passes over plain text, because a text and a button can carry the same label. Gives null
    // when there is no such widget, so callers check before they use the result.
    const ui::kit::WidgetEntry* control(std::string_view label) {
        for (const auto& e : ui::kit::widget_log())
            if (e.label == label && e.role != ui::kit::Role::Label) return &e;
        return nullptr;
    }
    // Counts a label over the whole log whatever the widget's role, so a plain text with the same
    // words would count too.
    int count(std::string_view label) {
        int n = 0;
        for (const auto& e : ui::kit::widget_log()) n += e.label == label;
        return n;
    }
    // Clicks the widget `label` inside the row of `name` (by vertical overlap).
    bool click_in_row(std::string_view name, std::string_view label) {
        const ui::kit::WidgetEntry* r = nullptr;
        // A row is told from other widgets with the same label by its height of 54. If the row
        // height changes, this test helper and the search test below must change with it.
        for (const auto& e : ui::kit::widget_log())
            if (e.label == name && e.rect.GetHeight() == 54) r = &e;
        if (!r) return false;
        // The same button label occurs in several rows, so the one wanted has to lie wholly
        // between the top and the bottom of the row found above.
        for (const auto& e : ui::kit::widget_log())
            if (e.label == label && e.rect.Min.y >= r->rect.Min.y && e.rect.Max.y <= r->rect.Max.y) {
                d.press_at(e.rect.GetCenter());
                d.frames(1);
                // Leaves the loop at once, as the frame just drawn writes the log that the loop is
                // walking through.
                return true;
            }
        return false;
    }

    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{420, 900}};
};

TEST_F(Card, GroupsShowWithTheirCountsAndAcceptDoesNotOpenTheConversation) {
    contacts({row(1, 11, "Cyrus", "pending", "incoming"), row(2, 12, "Brook", "accepted", "", true),
              row(3, 13, "Dara", "pending", "outgoing")});
    EXPECT_TRUE(d.find("Requests"));
    EXPECT_TRUE(d.find("Contacts"));
    EXPECT_TRUE(d.find("Sent"));
    ASSERT_TRUE(d.find("Brook"));
    EXPECT_EQ(d.find("Brook")->value, "Online");
    ASSERT_TRUE(click_in_row("Cyrus", "Accept"));
    EXPECT_EQ(h.rest_ops<net::Rest::AcceptContact>(), (std::vector{net::Rest::AcceptContact{1}}));
    EXPECT_TRUE(h.app.view.is_home()) << "the button's click also opened the conversation";
    // Taking back one's own request uses the same RemoveContact as dropping a contact, with the
    // row id 3 and not the user id 13.
    ASSERT_TRUE(click_in_row("Dara", "Cancel request"));
    EXPECT_EQ(h.rest_ops<net::Rest::RemoveContact>(), (std::vector{net::Rest::RemoveContact{3}}));
    ASSERT_TRUE(d.click("Brook"));
    EXPECT_EQ(h.app.view, app::View::pm_of("db-12"));
}

TEST_F(Card, AContactIsListedUnderItsNicknameAndTheMoreMenuActsOnIt) {
    auto b = row(2, 12, "Brook Marsh", "accepted");
    b.nickname = "Bee";
    b.role = "admin";
    contacts({b});
    EXPECT_TRUE(d.find("Bee"));
    EXPECT_FALSE(d.find("Brook Marsh"));
    ASSERT_TRUE(click_in_row("Bee", "More"));
    d.frames(2);
    // The entry reads "Edit nickname" because this contact has one; without a nickname the same
    // menu says "Set nickname", as the next test shows.
    ASSERT_TRUE(d.find("Edit nickname"));
    EXPECT_TRUE(d.find("Remove contact"));
    ASSERT_TRUE(d.click("Send message"));
    d.frames(1);
    EXPECT_EQ(h.app.view, app::View::pm_of("db-12"));
    EXPECT_EQ(h.app.contact_mut("db-12").subtitle, "admin");
    EXPECT_FALSE(d.find("Edit nickname")) << "the menu stayed open";

    // The menu closed with the first choice, so it has to be opened again for the second.
    ASSERT_TRUE(click_in_row("Bee", "More"));
    d.frames(2);
    ASSERT_TRUE(d.click("Remove contact"));
    EXPECT_EQ(h.rest_ops<net::Rest::RemoveContact>(), (std::vector{net::Rest::RemoveContact{2}}));
}

TEST_F(Card, TheNicknameEditorTakesTheFocusSavesOnEnterAndCancelsOnEscape) {
    contacts({row(2, 12, "Brook", "accepted")});
    ASSERT_TRUE(click_in_row("Brook", "More"));
    d.frames(2);
    ASSERT_TRUE(d.click("Set nickname"));
    d.frames(3);
    // The row's id 2 is part of the field's id, so the editor of another contact would not be
    // found under it.
    const auto field = id_of(id_of("nickname-field"), "", 2);
    ASSERT_TRUE(d.find(field));
    // The typing below names no field and relies on this focus, which the editor has to take by
    // itself.
    EXPECT_TRUE(d.find(field)->focused);
    // The space at the end is meant to arrive: the nickname is sent as typed, not trimmed.
    d.type_text("Bee ");
    d.frames(1);
    d.press(ImGuiKey_Enter);
    d.frames(2);
    EXPECT_EQ(h.rest_ops<net::Rest::SetNickname>(), (std::vector{net::Rest::SetNickname{2, "Bee "}}));
    EXPECT_FALSE(h.app.nickname_edit);

    // Opens the editor through the state alone, without the menu; drawing the card is enough to
    // show it and to make it listen for Escape.
    h.app.nickname_edit = std::pair{2, std::string("Bee")};
    d.frames(3);
    d.press(ImGuiKey_Escape);
    d.frames(1);
    EXPECT_FALSE(h.app.nickname_edit);
    // The request saved with Enter was already taken out above, so anything found here would come
    // from Escape.
    EXPECT_TRUE(h.rest_ops<net::Rest::SetNickname>().empty());
}

TEST_F(Card, AFilterThatMatchesNothingOffersToSearchEveryone) {
    contacts({row(2, 12, "Brook", "accepted")});
    h.app.contact_filter = "zed";
    d.frames(2);
    EXPECT_TRUE(d.find("No contact matches that."));
    ASSERT_TRUE(d.click("Search everyone"));
    d.frames(2);
    EXPECT_TRUE(h.app.find_mode);
    EXPECT_EQ(h.app.find_query, "zed");
    ASSERT_TRUE(d.find(id_of("contact-find")));
    // The filter text has moved into the search field, so the user need not type it again.
    EXPECT_EQ(d.find(id_of("contact-find"))->value, "zed");
}

TEST_F(Card, WithoutContactsFindPeopleSwitchesTheMode) {
    EXPECT_TRUE(d.find("No contacts yet"));
    // The fixture starts without contact rows, which is the state that shows this button.
    ASSERT_TRUE(control("Find people"));
    d.press_at(control("Find people")->rect.GetCenter());
    d.frames(1);
    EXPECT_TRUE(h.app.find_mode);
}

TEST_F(Card, FindPeopleSearchesFromTwoCharactersAndShowsEachRelation) {
    h.app.find_mode = true;
    contacts({row(1, 11, "Cyrus", "pending", "incoming"), row(2, 12, "Brook", "accepted"),
              row(3, 13, "Dara", "pending", "outgoing")});
    // These come down to "", "b" and "b" once spaces and leading ats are gone, all shorter than
    // two characters, so the hint stays and nothing is sent.
    for (const char* q : {"@", "@@b", " b "}) {
        h.app.find_query = q;
        d.frames(2);
        EXPECT_TRUE(d.find("Search everyone on Tarnwick by name, @username or email.")) << q;
    }
    EXPECT_TRUE(h.rest_ops<net::Rest::ContactSearch>().empty());
    h.app.find_query = "@br";
    // Three frames are drawn with the same query, which would give three requests if drawing alone
    // sent one.
    d.frames(3);
    EXPECT_EQ(h.rest_ops<net::Rest::ContactSearch>(), (std::vector{net::Rest::ContactSearch{"br"}})) << "sent once";
    EXPECT_TRUE(d.find("Nobody found for “br”."));

    auto hit = [](std::int32_t id, std::string name, std::optional<std::string> user) {
        protocol::UserSearchHit x;
        x.id = id;
        x.name = std::move(name);
        x.username = std::move(user);
        return x;
    };
    // The hits are put straight into the state in place of an answer. Their ids are user ids, so
    // hit 11 belongs to the contact row with user 11, and Eve, with 14, has no row at all.
    h.app.find_hits = {hit(11, "Cyrus", "cyrus"), hit(12, "Brook", std::nullopt), hit(13, "Dara", "dara"),
                       hit(14, "Eve", std::nullopt)};
    d.frames(2);
    EXPECT_TRUE(d.find("People"));
    // Each of the four hits can be messaged, while Accept belongs to Cyrus alone and the contact
    // request to Eve alone.
    EXPECT_EQ(count("Send message"), 4);
    EXPECT_EQ(count("Accept"), 1);
    EXPECT_EQ(count("Send contact request"), 1);
    for (auto [name, status] : {std::pair{"Cyrus", "Wants to connect"}, std::pair{"Brook", "In your contacts"},
                                std::pair{"Dara", "Request sent"}, std::pair{"Eve", ""}}) {
        const ui::kit::WidgetEntry* e = nullptr;
        for (const auto& w : ui::kit::widget_log())
            if (w.label == name && w.rect.GetHeight() == 54) e = &w;
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->value, status) << name;
    }
    ASSERT_TRUE(click_in_row("Cyrus", "Accept"));
    // The hit carries user id 11, but accepting needs the row's id, so 1 has to be looked up in
    // the contact rows.
    EXPECT_EQ(h.rest_ops<net::Rest::AcceptContact>(), (std::vector{net::Rest::AcceptContact{1}}));
    ASSERT_TRUE(click_in_row("Eve", "Send contact request"));
    // With no row to go by, the request carries Eve's user id and name.
    EXPECT_EQ(h.rest_ops<net::Rest::RequestContact>(), (std::vector{net::Rest::RequestContact{14, "Eve"}}));
    EXPECT_TRUE(h.app.view.is_home());
    ASSERT_TRUE(click_in_row("Dara", "Send message"));
    EXPECT_EQ(h.app.view, app::View::pm_of("db-13"));
}

TEST_F(Card, SwitchingTheModeEndsANicknameEdit) {
    contacts({row(2, 12, "Brook", "accepted")});
    // Puts an edit in progress without going through the menu, so that the switch of mode has
    // something to end.
    h.app.nickname_edit = std::pair{2, std::string("B")};
    d.frames(2);
    ASSERT_TRUE(d.click("Find people"));
    d.frames(1);
    EXPECT_TRUE(h.app.find_mode);
    EXPECT_FALSE(h.app.nickname_edit);
}

// Takes only the harness, the driver and the helpers from Card. Its SetUp replaces Card's without
// calling it, so the contacts card is not drawn here and the pill stands alone.
class Pill : public Card {
protected:
    void SetUp() override {
        theme::set_touch_targets(false);
        d.set_screen([this] {
            ui::kit::begin_screen(id_of("screen"));
            ui::kit::begin_central(id_of("bar"));
            ui::requests_pill(h.app);
            ui::kit::end_central();
            ui::kit::end_screen();
        });
        d.frames(2);
    }
};

TEST_F(Pill, CountsIncomingRequestsCapsTheBadgeAndOpensTheDialog) {
    EXPECT_FALSE(d.find(id_of("requests-pill"))) << "a pill without requests";
    // Dara's request went out, so only Cyrus counts: the badge says 1 and the label is in the
    // singular.
    contacts({row(1, 11, "Cyrus", "pending", "incoming"), row(2, 12, "Dara", "pending", "outgoing")});
    ASSERT_TRUE(d.find(id_of("requests-pill")));
    EXPECT_EQ(d.find(id_of("requests-pill"))->label, "Contact request");
    EXPECT_EQ(d.find(id_of("requests-pill"))->value, "1");
    // Measured while the pill still has its words, to compare with the narrow one below.
    const float wide = d.find(id_of("requests-pill"))->rect.GetWidth();
    std::vector<protocol::ContactRow> many;
    // 150 requests are well past the cap, so the badge has to stop at 99.
    for (int i = 0; i < 150; ++i) many.push_back(row(i, 100 + i, "P", "pending", "incoming"));
    contacts(std::move(many));
    EXPECT_EQ(d.find(id_of("requests-pill"))->label, "Contact requests");
    EXPECT_EQ(d.find(id_of("requests-pill"))->value, "99");
    h.app.narrow = true;
    d.frames(2);
    // The narrow pill is 35 + 18 + 12 = 65 wide, which leaves no room for the label.
    EXPECT_FLOAT_EQ(d.find(id_of("requests-pill"))->rect.GetWidth(), 35 + 18 + 12) << "the phone pill has words";
    EXPECT_LT(d.find(id_of("requests-pill"))->rect.GetWidth(), wide);
    ASSERT_TRUE(d.click(id_of("requests-pill")));
    EXPECT_TRUE(h.app.requests_open);
}

// Draws no frame in SetUp, unlike the other two fixtures. The dialog clears its flag when it is
// drawn without an incoming request, so a test can set the flag and the rows before the first
// frame.
class RequestsDialog : public Card {
protected:
    void SetUp() override {
        theme::set_touch_targets(false);
        d.set_screen([this] {
            ui::kit::begin_screen(id_of("screen"));
            ui::dialogs::show(h.app, h.ctx);
            ui::kit::end_screen();
        });
    }
};

TEST_F(RequestsDialog, ListsOnlyIncomingRequestsSendsTheAnswerAndStaysOpen) {
    // Setting the flag first does no harm, as contacts() puts the rows in place before it draws.
    h.app.requests_open = true;
    contacts({row(1, 11, "Cyrus", "pending", "incoming"), row(2, 12, "Dara", "pending", "outgoing"),
              row(3, 13, "Eve", "accepted"), row(4, 14, "Finn", "pending", "incoming")});
    EXPECT_TRUE(d.find("Contact requests"));
    EXPECT_TRUE(d.find("Cyrus"));
    EXPECT_TRUE(d.find("Finn"));
    EXPECT_FALSE(d.find("Dara"));
    EXPECT_FALSE(d.find("Eve"));
    // Both requests have the same buttons, so they are told apart by ids that end in the row's id,
    // here 4 for Finn. Declining goes out as RemoveContact.
    ASSERT_TRUE(d.click(id_of(id_of("contact-requests"), "decline", 4)));
    EXPECT_EQ(h.rest_ops<net::Rest::RemoveContact>(), (std::vector{net::Rest::RemoveContact{4}}));
    ASSERT_TRUE(d.click(id_of(id_of("contact-requests"), "accept", 1)));
    EXPECT_EQ(h.rest_ops<net::Rest::AcceptContact>(), (std::vector{net::Rest::AcceptContact{1}}));
    // The answers only send requests; the rows in the state are as they were, so there are still
    // incoming ones to list.
    EXPECT_TRUE(h.app.requests_open) << "the dialog stays while requests remain";
    ASSERT_TRUE(d.click("Close"));
    d.frames(1);
    EXPECT_FALSE(h.app.requests_open);
}

TEST_F(RequestsDialog, WithoutAnIncomingRequestTheFlagIsClearedAndNothingShows) {
    h.app.requests_open = true;
    // Drawing is what clears the flag: an outgoing request does not count, so the dialog finds
    // nothing to list and closes itself.
    contacts({row(2, 12, "Dara", "pending", "outgoing")});
    EXPECT_FALSE(h.app.requests_open);
    EXPECT_FALSE(d.find("Contact requests"));
}

}  // namespace
}  // namespace tarnwick
