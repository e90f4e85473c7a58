// What the live connections hear of REST changes: contact requests,
// acceptances and removals reach the other side, a theme reaches every
// connection of the account.
#include "fixture.hpp"

namespace {

using namespace fixture;
using test_client::call;

TEST_F(ServiceTest, AContactRequestAndItsAcceptanceReachTheOtherSide) {
    auto brook = joined("brook");
    auto ada = joined("ada");
    const std::string ada_token = svc->sign_in("ada"), brook_token = svc->sign_in("brook");
    auto asked =
        call(port, "POST", "/contacts/request", R"({"user_id": 2})", {{"Authorization", "Bearer " + ada_token}});
    ASSERT_EQ(asked.status, 200u) << asked.body;
    auto request = brook->next_of("ContactRequest");
    ASSERT_TRUE(request);
    EXPECT_EQ((*request)["from"]["id"], 1);
    EXPECT_EQ((*request)["from"]["username"], "ada");
    EXPECT_EQ((*request)["from"]["name"], "Ada Lovelace");

    auto rows = call(port, "GET", "/contacts", "", {{"Authorization", "Bearer " + brook_token}}).body_json();
    ASSERT_EQ(rows.size(), 1u);
    const std::string id = std::to_string(rows[0].at("id").get<int>());
    auto accept = call(port, "POST", "/contacts/" + id + "/accept", "", {{"Authorization", "Bearer " + brook_token}});
    ASSERT_EQ(accept.status, 200u) << accept.body;
    auto accepted = ada->next_of("ContactAccepted");
    ASSERT_TRUE(accepted);
    EXPECT_EQ((*accepted)["by"]["id"], 2);

    ASSERT_EQ(call(port, "DELETE", "/contacts/" + id, "", {{"Authorization", "Bearer " + ada_token}}).status, 204u);
    auto removed = brook->next_of("ContactRemoved");
    ASSERT_TRUE(removed);
    EXPECT_EQ((*removed)["by"], 1);
}

TEST_F(ServiceTest, AThemeReachesEveryConnectionOfTheAccountOnly) {
    auto laptop = joined("ada");
    auto desktop = joined("ada");
    auto brook = joined("brook");
    auto saved = call(port, "PUT", "/user/theme", R"({"theme": "paper"})",
                      {{"Authorization", "Bearer " + svc->sign_in("ada")}});
    ASSERT_EQ(saved.status, 200u) << saved.body;
    for (auto* ws : {laptop.get(), desktop.get()}) {
        auto changed = ws->next_of("ThemeChanged");
        ASSERT_TRUE(changed);
        EXPECT_EQ((*changed)["theme"], "paper");
    }
    // Everything queued for Brook before the answer to a later ping.
    brook->send({{"type", "Ping"}});
    for (auto m = brook->next(); m && (*m)["type"] != "Pong"; m = brook->next())
        EXPECT_NE((*m)["type"], "ThemeChanged") << "another account heard the theme";
}

}  // namespace
