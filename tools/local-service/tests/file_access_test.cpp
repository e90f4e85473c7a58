// Who may fetch a stored file, over real HTTP: its uploader, those who may
// read the room or private conversation it was sent to, anyone for a profile
// picture; and a message carries only files its own sender uploaded.
#include "fixture.hpp"

using fixture::json;
using fixture::ServiceTest;
using test_client::call;

using namespace std::chrono_literals;

namespace {

// The names tell how each file can be reached: in_core, to_brook and in_general through a message,
// shared_in_core through its own room field, unsent by its uploader alone.
constexpr int32_t in_core = 80, to_brook = 81, unsent = 83, shared_in_core = 84, in_general = 85;

class FileAccess : public ServiceTest {
protected:
    void SetUp() override {
        // The base class has to run first, because the service it sets up is used on the next
        // line.
        ServiceTest::SetUp();
        svc->with_model([](local_service::Model& m) {
            // The fields are filled by position, so this must follow the order of StoredFile's
            // members. Without a room, a file can be reached by others just through a message that
            // carries it.
            auto add = [&](int32_t id, int32_t by, std::optional<int32_t> room) {
                m.files.push_back({id, "f" + std::to_string(id), "text/plain", "bytes " + std::to_string(id), std::nullopt,
                                   by, room, "2026-12-20T09:00:00Z"});
            };
            add(in_core, 1, std::nullopt);
            add(to_brook, 1, std::nullopt);
            add(unsent, 2, std::nullopt);
            add(shared_in_core, 2, 2);
            add(in_general, 2, std::nullopt);
            m.room(2)->lines.push_back({"m-core", "2026-12-20T09:00:00Z", 1, "the plan", std::nullopt});
            // message_files links a message id to its files, for room lines and private messages
            // alike. This link is what opens Ada's file to the readers of room 2.
            m.message_files["m-core"] = {in_core};
            m.message_files["m-b"] = {in_general};
            m.private_messages.push_back({"p-ab", "2026-12-20T09:00:00Z", 1, 2, "for you", std::nullopt});
            m.message_files["p-ab"] = {to_brook};
        });
        // Ada's profile picture goes up as the client sends it.
        const std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"me.png\"\r\n"
                                 "Content-Type: image/png\r\n\r\nPNGBYTES\r\n--XyZ--\r\n";
        auto up = call(port, "POST", "/upload-profile-photo", body, {{"Authorization", bearer("ada")}},
                       "multipart/form-data; boundary=XyZ");
        ASSERT_EQ(up.status, 200u) << up.body;
        photo_url = up.body_json().value("photo_url", "");
    }

    std::string bearer(const std::string& who) { return "Bearer " + svc->sign_in(who); }
    // Gives just the status, since the access tests care whether the file is served and not what
    // it holds.
    unsigned fetch(int32_t id, const std::string& who) {
        return call(port, "GET", "/files/" + std::to_string(id), "", {{"Authorization", bearer(who)}}).status;
    }

    std::string photo_url;
};

TEST_F(FileAccess, AFileIsReadByThoseItWasSentToAndItsUploaderOnly) {
    struct Case {
        int32_t file;
        const char* reader;
        unsigned status;
    };
    // Brook gets in_core because he may read room 2, Cyrus may not and gets 404. Being named as
    // uploader is enough for unsent. The unknown id 4040 gets the same 404 as a forbidden file, so
    // the answer does not tell the two apart.
    const Case cases[] = {
        {in_core, "ada", 200},        {in_core, "brook", 200},        {in_core, "cyrus", 404},
        {shared_in_core, "ada", 200}, {shared_in_core, "cyrus", 404}, {to_brook, "brook", 200},
        {to_brook, "ada", 200},       {to_brook, "cyrus", 404},       {unsent, "brook", 200},
        {unsent, "ada", 404},         {in_general, "cyrus", 200},     {4040, "ada", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.file) + " by " + c.reader);
        EXPECT_EQ(fetch(c.file, c.reader), c.status);
        // Asking for a thumbnail must follow the same rule as the file itself, or it would be a
        // way around it.
        EXPECT_EQ(call(port, "GET", "/files/" + std::to_string(c.file) + "?thumb=2", "", {{"Authorization", bearer(c.reader)}})
                      .status,
                  c.status);
    }
    EXPECT_EQ(call(port, "GET", "/files/" + std::to_string(in_general)).status, 401u) << "a session is needed";
}

TEST_F(FileAccess, AProfilePictureIsForAnyoneAndThePictureAddressServesNothingElse) {
    ASSERT_EQ(photo_url.rfind("/photos/", 0), 0u) << photo_url;
    auto open = call(port, "GET", photo_url);
    EXPECT_EQ(open.status, 200u) << "fetched like a picture on a web page, without a token";
    EXPECT_EQ(open.body, "PNGBYTES");
    // The prefix "/photos/" is 8 characters long, so substr(8) leaves the file's id. Cyrus did not
    // upload it, yet gets it through the ordinary file address too.
    EXPECT_EQ(fetch(std::stoi(photo_url.substr(8)), "cyrus"), 200u);
    // These ids exist in the store, so the 404 shows that the picture address checks what a file
    // is used for and not merely whether it is there.
    for (int32_t id : {in_core, to_brook, unsent, shared_in_core, in_general}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(call(port, "GET", "/photos/" + std::to_string(id)).status, 404u);
    }
}

TEST_F(FileAccess, AMessageCarriesOnlyFilesItsSenderUploaded) {
    auto cyrus = joined("cyrus");
    cyrus->send({{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}});
    ASSERT_TRUE(cyrus->next_of("RoomHistory"));
    // Cyrus names ada's and brook's files as if they were his own.
    cyrus->send({{"type", "FileMessage"}, {"file_ids", {in_core, unsent}}, {"message", "look"}, {"reply_to", nullptr}});
    cyrus->send({{"type", "PrivateFile"}, {"to", "db-1"}, {"file_ids", {to_brook}}, {"message", "look"}, {"id", nullptr},
                 {"reply_to", nullptr}});
    // His own file goes out as usual.
    svc->with_model([](local_service::Model& m) {
        m.files.push_back({90, "his.txt", "text/plain", "his", std::nullopt, 3, std::nullopt, "2026-12-20T09:00:00Z"});
    });
    // A mixed list is not refused as a whole: the foreign file is left out and the message goes
    // with file 90 alone.
    cyrus->send({{"type", "FileMessage"}, {"file_ids", {in_general, 90}}, {"message", "mine"}, {"reply_to", nullptr}});
    // This takes the first UserFile to arrive, so if the earlier "look" message had gone out, it
    // would be read here and fail the text check.
    auto shown = cyrus->next_of("UserFile", 10s);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->at("message"), "mine") << "a message of other people's files went out";
    ASSERT_EQ(shown->at("files").size(), 1u);
    EXPECT_EQ(shown->at("files")[0].at("id"), 90);
    // Naming a file in a message must not open it to the one who named it. in_general is left out
    // because Cyrus may read it anyway through Brook's line in room 1.
    for (int32_t id : {in_core, unsent, to_brook}) EXPECT_EQ(fetch(id, "cyrus"), 404u) << id;
}

}  // namespace
