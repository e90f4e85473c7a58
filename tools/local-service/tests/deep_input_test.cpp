// Input nested without end, over real sockets: a live frame or a JSON body
// deeper than the service reads is dropped or refused, and the service goes
// on serving; values within the bound are relayed and kept as they came.
#include "client_input.hpp"
#include "fixture.hpp"

using fixture::json;
using fixture::ServiceTest;
using test_client::Ws;
using namespace std::chrono_literals;

namespace {

// `depth` arrays one inside the other, as text: "[[[...]]]".
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A frame of this type for call c-1 whose "data" is the given JSON text.
std::string call_frame(const char* type, const std::string& data) {
    return std::string(R"({"type":")") + type + R"(","call_id":"c-1","kind":"ice","event":"probe","data":)" + data + "}";
}

class DeepInput : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        ada = joined("ada");
        brook = joined("brook");
        ada->send({{"type", "CallInvite"}, {"to", "db-2"}, {"call_id", "c-1"}});
        ASSERT_TRUE(brook->next_of("CallIncoming"));
        brook->send({{"type", "CallAccept"}, {"call_id", "c-1"}});
        ASSERT_TRUE(ada->next_of("CallAccepted"));
    }

    // The service still reads and answers this connection.
    static bool answers(Ws& ws) {
        ws.send({{"type", "Ping"}});
        return ws.next_of("Pong", 10s).has_value();
    }

    std::unique_ptr<Ws> ada, brook;
};

TEST_F(DeepInput, ACallFrameNestedWithoutEndIsDroppedAndTheServiceGoesOn) {
    // The whole frame counts: its object is the first level.
    const std::string deepest_read = nested(local_service::k_max_nesting - 1);
    for (const char* type : {"CallSignal", "CallDiag"}) {
        SCOPED_TRACE(type);
        ada->send_text(call_frame(type, nested(200000)));
        ada->send_text(call_frame(type, nested(local_service::k_max_nesting)));
        ASSERT_TRUE(answers(*ada)) << "the service went down or stopped reading";
        ASSERT_TRUE(answers(*brook));
    }
    // Frames keep their order: had a deep one gone through, it would come first.
    ada->send_text(call_frame("CallSignal", deepest_read));
    auto relayed = brook->next_of("CallSignal", 10s);
    ASSERT_TRUE(relayed) << "a signal within the bound was not relayed";
    EXPECT_EQ(relayed->at("data"), json::parse(deepest_read)) << "a deep signal was relayed";
    ada->send_text(call_frame("CallDiag", deepest_read));
    ASSERT_TRUE(svc->wait_call_diag([](const auto& d) { return d.event == "probe"; }, 10s))
        << "a diagnostic within the bound was not kept";
    const auto diags = svc->call_diags();
    ASSERT_EQ(diags.size(), 1u) << "a deep diagnostic was kept";
    EXPECT_EQ(diags[0].data, json::parse(deepest_read));
}

TEST_F(DeepInput, ABodyNestedWithoutEndIsRefusedWithTheReason) {
    const std::string token = svc->sign_in("ada");
    const std::string body = R"({"name":"Deep","email":"","username":"","x":)" + nested(200000) + "}";
    auto a = test_client::call(port, "POST", "/update-profile", body, {{"Authorization", "Bearer " + token}});
    ASSERT_EQ(a.status, 400u) << a.body;
    EXPECT_EQ(a.body_json().value("error", ""), "The body nests deeper than 64 levels.");
    svc->with_model([](local_service::Model& m) { EXPECT_EQ(m.account(1)->name, "Ada Lovelace"); });
    auto again = test_client::call(port, "GET", "/user/me", "", {{"Authorization", "Bearer " + token}});
    EXPECT_EQ(again.status, 200u) << "the service goes on";
}

TEST(NestingDepth, CountsArraysAndObjectsButNotWhatStringsHold) {
    const std::pair<const char*, size_t> cases[] = {
        {"", 0},
        {"12", 0},
        {R"({"a":[1,{"b":[]}]})", 4},
        {R"({"a":"[[[[{{{{"})", 1},
        {R"({"a":"\"[[[","b":[[]]})", 3},
        {"]]]][", 1},
        {"[[[", 3},
    };
    for (const auto& [text, depth] : cases) EXPECT_EQ(local_service::nesting_depth(text), depth) << text;
    EXPECT_EQ(local_service::nesting_depth(nested(1000000), 64), 65u) << "stops counting past the limit";
}

}  // namespace
