// Contacts between two real clients against the local service, through the
// dashboard's Contacts card, the requests pill and the contact-requests
// dialog: a search by "@" and part of the user name, a request, its
// acceptance in the dialog, a nickname, a removal; and screenshots of the
// card and the dialog in every palette.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>

#include "support/rig.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using ui::kit::id_of;

// Two clients sign in to one seeded service that starts without contacts, and each step works one
// client's widgets, then waits for the request the service saw or for a widget in a client's log.
// The first test carries a single relation from request to removal, so its steps depend on the
// state left by those before them. The second plants a pending relation in the service's model and
// needs Brook's client alone. Widgets without a handy label are found by ids built from the user's
// or the relation's number.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook_m", "email": "brook@example.test", "password": "secret-brook"}
  ]
})";

// Each name is both the argument to theme() and the end of a screenshot's name, so a changed entry
// renames its pictures too.
constexpr const char* k_palettes[] = {"midnight", "light", "graphite", "paper"};

class ContactsWindow : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use world.service
    // without checking that the rig came up.
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }

    std::unique_ptr<test::RigClient> signed_in(const std::string& name, const std::string& password) {
        return world.signed_in(name, name, password, "1400x900");  // the dashboard's three columns
    }
    // Frames of `c` until `done` holds for its widget log; false after 15 s.
    static bool until(test::RigClient& c, const std::function<bool(const std::vector<test::RigWidget>&)>& done) {
        const auto end = std::chrono::steady_clock::now() + 15s;
        // The deadline is looked at only between reads, so a slow read can run past it. Each round
        // hands `done` a temporary log: a pointer found in it must not be kept after `done`
        // returns.
        while (std::chrono::steady_clock::now() < end)
            if (done(c.log())) return true;
        return false;
    }
    // The result points into `log` and lives no longer than that vector. It is null when no widget
    // has the id, which the predicates given to until() turn into "not yet".
    static const test::RigWidget* find(const std::vector<test::RigWidget>& log, unsigned id) {
        for (const auto& w : log)
            if (w.id == id) return &w;
        return nullptr;
    }
    // The number is the account's id from the seed, so row_of(2) is Brook's row. A search hit and
    // a listed contact share this id, and the row's id is in turn the parent of its "more"
    // button's id.
    static unsigned row_of(std::int32_t user) { return id_of(id_of("contact-row"), "", user); }
    // Reads the first relation in the service's model, which is enough while a test makes only
    // one; 0 means there is none yet.
    std::int32_t relation_id() {
        std::int32_t id = 0;
        world.service->with_model([&](local_service::Model& m) {
            if (!m.contacts.empty()) id = m.contacts.front().id;
        });
        return id;
    }

    // gtest builds a new fixture for each test, so no relation carries over. The clients are
    // locals of the test body and are gone before this member is destroyed.
    test::RigWorld world{k_seed};
};

TEST_F(ContactsWindow, ARequestAcceptedInTheDialogANicknameAndARemoval) {
    auto ada = signed_in("ada", "secret-ada");
    auto brook = signed_in("brook_m", "secret-brook");
    // Checked before Ada asks, so that the pill seen later can only come from her request.
    EXPECT_FALSE(brook->widget_id("requests-pill")) << "a pill without requests";

    ASSERT_TRUE(ada->click("Find people"));
    ASSERT_TRUE(ada->click_id("contact-find"));
    ASSERT_TRUE(ada->type("@bro"));
    auto search = world.service->wait_request("GET", "/users/search", 5s);
    ASSERT_TRUE(search);
    // The "@" belongs to what is typed, not to the query: "@bro" goes out as "bro".
    EXPECT_EQ(search->query.at("q"), "bro");
    ASSERT_TRUE(until(*ada, [&](const auto& log) { return find(log, row_of(2)); })) << "no hit for Brook";
    ASSERT_TRUE(ada->click("Send contact request"));
    ASSERT_TRUE(world.service->wait_request("POST", "/contacts/request", 5s));
    ASSERT_TRUE(ada->wait("Request sent to Brook Mendel."));

    ASSERT_TRUE(brook->wait("Contact request")) << "the pill did not come";
    EXPECT_EQ(brook->widget_id("requests-pill")->value, "1");
    ASSERT_TRUE(brook->click_id("requests-pill"));
    ASSERT_TRUE(brook->wait("Contact requests"));
    // The button's id carries the relation's number, not the user's, so it can be worked out only
    // once the service has stored the request.
    const auto accept = id_of(id_of("contact-requests"), "accept", relation_id());
    ASSERT_TRUE(until(*brook, [&](const auto& log) { return find(log, accept); }));
    // Held in a variable because find() returns a pointer into it.
    auto log = brook->log();
    ASSERT_TRUE(brook->click_at(*find(log, accept)));
    ASSERT_TRUE(world.service->wait_request("POST", "/contacts/" + std::to_string(relation_id()) + "/accept", 5s));
    EXPECT_TRUE(brook->wait_gone("Contact request")) << "the pill stayed after the last request";

    ASSERT_TRUE(ada->click("My contacts"));
    // The search hit had this same row id, so the id alone would prove nothing: role and label
    // show that it is now a contact's row.
    ASSERT_TRUE(until(*ada, [&](const auto& log) {
        auto* r = find(log, row_of(2));
        return r && r->role == "button" && r->label == "Brook Mendel";
    })) << "Ada does not list Brook as a contact";

    ASSERT_TRUE(ada->click_at(*find(ada->log(), id_of(row_of(2), "more"))));
    ASSERT_TRUE(ada->click("Set nickname"));
    ASSERT_TRUE(ada->type("Bee"));
    ASSERT_TRUE(ada->press("Enter"));
    auto nick = world.service->wait_request("PUT", "/contacts/" + std::to_string(relation_id()) + "/nickname", 5s);
    ASSERT_TRUE(nick);
    // A body without the key yields "" and fails the comparison.
    EXPECT_EQ(nlohmann::json::parse(nick->body, nullptr, false).value("nickname", ""), "Bee");
    ASSERT_TRUE(ada->wait("Bee")) << "the nickname is not shown";

    for (const char* palette : k_palettes) {
        ASSERT_TRUE(ada->theme(palette));
        EXPECT_TRUE(ada->shot(std::string("contacts-card-") + palette));
    }

    // The row is found by user id, which the nickname did not change; its place is read anew from
    // a fresh log.
    ASSERT_TRUE(ada->click_at(*find(ada->log(), id_of(row_of(2), "more"))));
    ASSERT_TRUE(ada->click("Remove contact"));
    // The row is labelled with the nickname by now, so waiting for "Brook Mendel" to go would not
    // show the removal.
    ASSERT_TRUE(ada->wait_gone("Bee")) << "the removed contact's row stayed";
    EXPECT_TRUE(ada->wait("No contacts yet"));
}

TEST_F(ContactsWindow, TheRequestsDialogInEveryPalette) {
    // Planted before Brook signs in, between the seed's accounts 1 and 2, so no second client has
    // to send the request.
    world.service->with_model([](local_service::Model& m) { m.contacts.push_back({7, 1, 2, "pending"}); });
    auto brook = signed_in("brook_m", "secret-brook");
    ASSERT_TRUE(brook->wait("Contact request"));
    // These pictures show the card and must be taken before the click below opens the dialog over
    // it.
    for (const char* palette : k_palettes) {
        ASSERT_TRUE(brook->theme(palette));
        EXPECT_TRUE(brook->shot(std::string("contacts-requests-card-") + palette));
    }
    ASSERT_TRUE(brook->click_id("requests-pill"));
    ASSERT_TRUE(brook->wait("Contact requests"));
    for (const char* palette : k_palettes) {
        ASSERT_TRUE(brook->theme(palette));
        EXPECT_TRUE(brook->shot(std::string("contacts-requests-dialog-") + palette));
    }
    ASSERT_TRUE(brook->click("Close"));
    EXPECT_TRUE(brook->wait_gone("Contact requests"));
}

}  // namespace
}  // namespace tarnwick
