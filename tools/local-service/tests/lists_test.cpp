// The signed-in user's room and contact lists.
#include "fixture.hpp"

namespace {

using namespace fixture;
using test_client::call;

// Keeps the order of the list, so comparing the result checks the order of the rows as well. A row
// without the key throws and fails the test.
std::vector<std::string> names_of(const json& list, const char* key) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.at(key).get<std::string>());
    return out;
}

TEST_F(ServiceTest, RoomsHidePrivateRoomsFromNonMembers) {
    struct Case {
        // Brook is a member of Core but not of Club. Cyrus is in neither, and Club's password does
        // not make it show up in his list.
        const char* user;
        std::vector<std::string> rooms;
    } cases[] = {{"brook", {"General", "Core"}}, {"cyrus", {"General"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        auto a = call(port, "GET", "/rooms", "", {{"Authorization", "Bearer " + svc->sign_in(c.user)}});
        ASSERT_EQ(a.status, 200u) << a.body;
        EXPECT_EQ(names_of(a.body_json(), "name"), c.rooms);
    }
    // Without a token the list is refused, not given empty.
    EXPECT_EQ(call(port, "GET", "/rooms").status, 401u);
}

TEST_F(ServiceTest, ContactsShowTheOtherSideWithTheDirectionOfRequests) {
    // In each row the second number is the account that asked and the third the one asked: 3 to 1
    // is a request from Cyrus to Ada, so it is incoming for her.
    svc->with_model([](local_service::Model& m) {
        m.contacts.push_back({1, 1, 2, "accepted"});
        m.contacts.push_back({2, 3, 1, "pending"});
    });
    auto a = call(port, "GET", "/contacts", "", {{"Authorization", "Bearer " + svc->sign_in("ada")}});
    ASSERT_EQ(a.status, 200u) << a.body;
    json rows = a.body_json();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("user_id"), 2);
    EXPECT_EQ(rows[0].at("status"), "accepted");
    // Once a request is accepted it no longer matters who asked, so the direction is empty.
    EXPECT_EQ(rows[0].at("direction"), "");
    EXPECT_EQ(rows[1].at("user_id"), 3);
    EXPECT_EQ(rows[1].at("direction"), "incoming");
    // The row 1 to 2 read from Brook's side has to name Ada, not Brook himself.
    auto b = call(port, "GET", "/contacts", "", {{"Authorization", "Bearer " + svc->sign_in("brook")}});
    EXPECT_EQ(names_of(b.body_json(), "name"), std::vector<std::string>{"Ada Lovelace"});
}

}  // namespace

namespace {

TEST_F(ServiceTest, CreatingAndRenamingARoomTellsEverySignedInConnectionToReloadTheirLists) {
    // Brook is no member of the private room made below, and still he must be told.
    auto brook = joined("brook");
    const std::string ada = "Bearer " + svc->sign_in("ada");
    auto made = call(port, "POST", "/create-room", R"({"name":"Attic","is_private":true,"password":"stairs"})",
                     {{"Authorization", ada}, {"Content-Type", "application/json"}});
    ASSERT_EQ(made.status, 201u) << made.body;
    EXPECT_TRUE(brook->next_of("RoomsChanged")) << "no push after a room was created";

    const auto id = made.body_json().at("id").get<int>();
    auto renamed = call(port, "PUT", "/rooms/" + std::to_string(id) + "/name", R"({"name":"Loft"})",
                        {{"Authorization", ada}, {"Content-Type", "application/json"}});
    ASSERT_EQ(renamed.status, 200u) << renamed.body;
    // The first push was taken off the connection above, so this one can come from the rename
    // alone.
    EXPECT_TRUE(brook->next_of("RoomsChanged")) << "no push after a room was renamed";

    auto refused = call(port, "POST", "/create-room", R"({"name":""})",
                        {{"Authorization", ada}, {"Content-Type", "application/json"}});
    EXPECT_EQ(refused.status, 400u);
}

// The room list, the search and the administrators' list all carry the
// capacity a room was made with; a room made without one gets the client's.
TEST_F(ServiceTest, EveryRoomRowCarriesItsCapacity) {
    // 12 differs from the default of 50, so a row that ignored the stored value would be noticed.
    svc->with_model([](local_service::Model& m) { m.room(1)->max_capacity = 12; });
    const std::vector<std::pair<std::string, std::string>> ada{{"Authorization", "Bearer " + svc->sign_in("ada")},
                                                 {"Content-Type", "application/json"}};
    // Attic leaves the capacity out and should get 50; Shed asks for 8 and should keep it.
    for (const auto& body : {R"({"name":"Attic","is_private":true,"password":null})",
                             R"({"name":"Shed","is_private":true,"password":null,"max_capacity":8})"})
        ASSERT_EQ(call(port, "POST", "/create-room", body, ada).status, 201u) << body;
    // Gives -1 for a room that is not in the list, so a missing row fails with a number no room
    // has.
    auto capacity = [](const json& rows, const std::string& name) {
        for (const auto& r : rows)
            if (r.at("name") == name) return r.at("max_capacity").get<int>();
        return -1;
    };
    for (const char* target : {"/rooms", "/admin/rooms"}) {
        SCOPED_TRACE(target);
        auto a = call(port, "GET", target, "", ada);
        ASSERT_EQ(a.status, 200u) << a.body;
        EXPECT_EQ(capacity(a.body_json(), "General"), 12);
        EXPECT_EQ(capacity(a.body_json(), "Core"), 50) << "a seeded room without one";
        EXPECT_EQ(capacity(a.body_json(), "Attic"), 50) << "a new room without one";
        EXPECT_EQ(capacity(a.body_json(), "Shed"), 8);
    }
    // "gen" finds "General", so letter case does not matter to the search.
    auto found = call(port, "GET", "/rooms/search?q=gen", "", ada);
    ASSERT_EQ(found.status, 200u) << found.body;
    EXPECT_EQ(capacity(found.body_json(), "General"), 12);
}

TEST_F(ServiceTest, RoomSearchFindsPrivateRoomsWithTheirPasswordFlag) {
    // Of the seeded names just Core and Club contain a "c" in either case. Cyrus belongs to
    // neither, yet the search finds both, unlike his own room list.
    auto found = call(port, "GET", "/rooms/search?q=c", "", {{"Authorization", "Bearer " + svc->sign_in("cyrus")}});
    ASSERT_EQ(found.status, 200u) << found.body;
    json rooms = found.body_json();
    // Must hold before going on, since the rows are then read by position.
    ASSERT_EQ(names_of(rooms, "name"), (std::vector<std::string>{"Core", "Club"}));
    EXPECT_EQ(rooms[0].at("has_password"), false);
    // Club's password is reported as a flag; Core has none and is open to members alone.
    EXPECT_EQ(rooms[1].at("has_password"), true);
    EXPECT_EQ(rooms[1].at("is_member"), false);
}

}  // namespace
