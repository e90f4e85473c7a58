// Files sent with a message against the local service: every file goes up
// in turn, then one live message names them; the first failing file ends
// the batch with one error and nothing is announced.
#include <gtest/gtest.h>

#include "support/rest_run.hpp"
#include "support/scratch_dir.hpp"

#include <nlohmann/json.hpp>

namespace tarnwick::net {
namespace {

using namespace std::chrono_literals;

using test::kinds;
using test::NetHarness;
using test::run_until;
using test::text_of;
using E = NetEvent;
using R = Rest;
using nlohmann::json;
using Strings = std::vector<std::string>;

// The live connection comes on top of the sign-in, because announcing files needs both. A failed
// ASSERT here returns from this helper only, and the calling test goes on.
void connect(NetHarness& h) {
    h.sign_in();
    h.net().send(NetCommand{NetCommand::Connect{"Ada"}});
    ASSERT_TRUE(h.next<E::Connected>());
}

Picked in_memory(std::string name, std::string mime, std::string bytes) {
    return Picked{Picked::Memory{std::move(name), std::move(mime), std::move(bytes)}};
}

// The defaults describe the plainest upload: room 1, no text and no reply. Tests override just
// what they are about.
R upload(std::vector<Picked> files, UploadTarget to = {UploadTarget::Room{1}},
         std::optional<std::string> text = std::nullopt, std::optional<std::string> reply_to = std::nullopt) {
    return R{R::Upload{std::move(files), std::move(to), std::move(text), std::move(reply_to)}};
}

// The events of the operation, without the live connection's own.
Strings op_kinds(const std::vector<NetEvent>& events) {
    // Order and repeats are kept, so comparing with a one-element list also shows that the
    // operation gave a single event.
    Strings out;
    for (auto& k : kinds(events))
        if (k != "ServerPush" && k != "Connecting" && k != "Connected") out.push_back(k);
    return out;
}

// A missing frame is recorded as a failure and gives a null value, so the caller carries on with
// its other checks and does not crash on an empty result.
json frame_of(NetHarness& h, const std::string& type) {
    auto f = h.svc().wait_frame_type(type, 2s);
    EXPECT_TRUE(f) << "no " << type << " frame";
    return f ? json::parse(f->text) : json();
}

TEST(RestUpload, TwoFilesGoUpInTurnThenOneLiveMessage) {
    NetHarness h;
    connect(h);
    test::ScratchDir dir;
    test::write_text(dir.path / "notes.txt", "hello notes");
    // One file comes from disk and one from memory. The one from disk is given no type, yet is
    // stored as "text/plain".
    auto ev = run_until<E::Uploaded>(
        h, upload({Picked{Picked::Path{dir.path / "notes.txt"}}, in_memory("pasted.png", "image/png", "PNGBYTES")}));
    EXPECT_EQ(op_kinds(ev), (Strings{"Uploaded"}));
    auto& files = ev.back().get<E::Uploaded>()->files;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename, "notes.txt");
    EXPECT_EQ(files[0].mime, "text/plain");
    EXPECT_EQ(files[1].filename, "pasted.png");

    json msg = frame_of(h, "FileMessage");
    // The ids must appear in the order in which the files were passed, not merely all be present.
    EXPECT_EQ(msg["file_ids"], json::array({files[0].id, files[1].id}));
    EXPECT_TRUE(msg["message"].is_null());
    EXPECT_TRUE(msg["reply_to"].is_null());
    EXPECT_FALSE(msg.contains("room_id"));

    // The model is read directly to show that the bytes arrived unchanged, which the events alone
    // do not. A failed ASSERT in here leaves only the lambda.
    h.svc().with_model([&](local_service::Model& m) {
        ASSERT_EQ(m.files.size(), 2u);
        EXPECT_EQ(m.files[0].bytes, "hello notes");
        EXPECT_EQ(m.files[1].bytes, "PNGBYTES");
        EXPECT_EQ(m.files[1].mime, "image/png");
        EXPECT_EQ(m.files[0].room_id, 1);
    });
    auto sent = h.svc().wait_request("POST", "/rooms/1/files", 1s);
    EXPECT_EQ(sent->headers.at("authorization").rfind("Bearer ", 0), 0u);
}

TEST(RestUpload, PrivateFilesNameThePartnerAndCarryTheText) {
    NetHarness h;
    connect(h);
    // The empty type is replaced by "application/octet-stream", although the name ends in ".txt":
    // for bytes from memory the name is not used to find a type.
    auto ev = run_until<E::Uploaded>(h, upload({in_memory("a.txt", "", "a")}, {UploadTarget::Pm{"db-2"}}, "see this", "p-7"));
    ASSERT_EQ(ev.back().get<E::Uploaded>()->files.size(), 1u);
    EXPECT_EQ(ev.back().get<E::Uploaded>()->files[0].mime, "application/octet-stream");
    EXPECT_TRUE(h.svc().wait_request("POST", "/pm/db-2/files", 1s));
    json msg = frame_of(h, "PrivateFile");
    EXPECT_EQ(msg["to"], "db-2");
    EXPECT_EQ(msg["message"], "see this");
    EXPECT_EQ(msg["reply_to"], "p-7");
    // The contains() check has to come first, because [] on a missing key would insert a null and
    // the test for null would then pass by itself.
    EXPECT_TRUE(msg.contains("id") && msg["id"].is_null());
    // The service confirms the message with the stored file. Its answer may
    // come before the upload's own event, among the events already taken.
    const auto is_sent = [](const NetEvent& e) {
        auto* p = e.get<E::ServerPush>();
        return p && p->message->get<protocol::ServerMessage::PrivateMessageSent>();
    };
    std::optional<NetEvent> sent;
    for (const auto& e : ev)
        if (is_sent(e)) sent = e;
    // Waits only if the confirmation was not among the events already taken. It comes once, so
    // waiting for another would run into the 5 s limit.
    if (!sent) sent = h.next_matching(is_sent, 5s);
    ASSERT_TRUE(sent);
    auto* confirmed = sent->get<E::ServerPush>()->message->get<protocol::ServerMessage::PrivateMessageSent>();
    ASSERT_EQ(confirmed->files.size(), 1u);
    EXPECT_EQ(confirmed->files[0].filename, "a.txt");
    EXPECT_EQ(confirmed->message, "see this");
}

TEST(RestUpload, ATooLargeSecondFileEndsTheBatch) {
    NetHarness h;
    connect(h);
    // With a limit of 10 bytes the first file (5) is accepted and the second (20) refused, which
    // leaves the third to show that the batch really ended.
    h.svc().with_model([](local_service::Model& m) { m.max_upload = 10; });
    auto ev = run_until<E::UploadFailed>(h, upload({in_memory("small.txt", "text/plain", "12345"),
                                             in_memory("big.bin", "", std::string(20, 'x')),
                                             in_memory("never.txt", "text/plain", "n")}));
    EXPECT_EQ(op_kinds(ev), (Strings{"UploadFailed"}));
    EXPECT_EQ(text_of(ev.back()), "big.bin is too large");
    // The place counts from zero, so 1 is the second file.
    EXPECT_EQ(ev.back().get<E::UploadFailed>()->file, 1u) << "the refused file is named by its place";
    // The first stays stored, unannounced; the third never goes up.
    h.svc().with_model([](local_service::Model& m) {
        ASSERT_EQ(m.files.size(), 1u);
        EXPECT_EQ(m.files[0].filename, "small.txt");
    });
    EXPECT_FALSE(h.svc().wait_frame_type("FileMessage", 200ms));
    EXPECT_TRUE(op_kinds(h.gather(200ms)).empty());
    // Each comparison adds 0 or 1. Two posts are the accepted file and the refused one; a third
    // would mean the batch went on after the failure.
    int posts = 0;
    for (auto& r : h.svc().requests()) posts += r.method == "POST" && r.path == "/rooms/1/files";
    EXPECT_EQ(posts, 2);
}

TEST(RestUpload, EachFailureHasItsText) {
    struct Case {
        const char* name;
        local_service::Scripted reply;
        std::string text;
    };
    // The service's own text wins even for a 413. Without one, a 413 names the file and other
    // refusals show the status. A 200 counts as success only if its body describes a stored file,
    // so the last two rows fail as well.
    const Case cases[] = {
        {"413 with the service's text", {.status = 413, .body = R"({"error":"Rooms take 5 MB."})"}, "Rooms take 5 MB."},
        {"413 without a text", {.status = 413, .body = "", .content_type = "text/plain"}, "f.bin is too large"},
        {"a refusal", {.status = 500, .body = ""}, "Upload failed: HTTP 500 Internal Server Error"},
        {"not a stored file", {.status = 200, .body = "[1, 2]"}, "Upload returned something unexpected"},
        {"an empty answer", {.status = 200, .body = ""}, "Upload returned something unexpected"},
    };
    NetHarness h;
    connect(h);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.svc().script_next("POST /rooms/1/files", c.reply);
        auto ev = run_until<E::UploadFailed>(h, upload({in_memory("f.bin", "", "x")}));
        EXPECT_EQ(text_of(ev.back()), c.text);
    }
    // Checked once after the loop, and covers all the cases: none of them may have announced a
    // file.
    EXPECT_FALSE(h.svc().wait_frame_type("FileMessage", 100ms));
}

TEST(RestUpload, FilesThatCannotGoUpAreRefusedBeforeSending) {
    net::Timing timing = test::fast_timing();
    // The limit of 64 applies to both sources: the file on disk has 100 bytes, and the one in
    // memory has 65, just one too many.
    timing.held_bytes = 64;
    NetHarness h(timing);
    connect(h);
    test::ScratchDir dir;
    test::write_text(dir.path / "large.log", std::string(100, 'l'));
    struct Case {
        Picked file;
        std::string text_start;
    };
    // Only the start of each text is compared, because some go on with a reason that comes from
    // the system or a library.
    const Case cases[] = {
        {Picked{Picked::Path{dir.path / "missing.txt"}}, "Could not read the file: "},
        {Picked{Picked::Path{dir.path / "large.log"}}, "large.log is too large"},
        {in_memory("huge.bin", "", std::string(65, 'h')), "huge.bin is too large"},
        {in_memory("odd.bin", "not a type", "x"), "not a type is not a usable type: "},
        {in_memory("odd.bin", "text/plain; charset", "x"), "text/plain; charset is not a usable type: "},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text_start);
        auto ev = run_until<E::UploadFailed>(h, upload({c.file}));
        EXPECT_EQ(text_of(ev.back()).rfind(c.text_start, 0), 0u) << text_of(ev.back());
    }
    // The refusals must happen on the client's side, so no request may have reached the upload
    // path in any of the cases.
    for (auto& r : h.svc().requests()) EXPECT_NE(r.path, "/rooms/1/files");
}

TEST(RestUpload, WithoutALiveConnectionTheFilesStayUnannounced) {
    NetHarness h;
    // Signing in without connecting is enough to store the file by HTTP, but there is no live
    // connection to announce it on.
    h.sign_in();
    auto ev = run_until<E::UploadFailed>(h, upload({in_memory("a.txt", "text/plain", "a")}));
    EXPECT_EQ(text_of(ev.back()), "Not connected");
    EXPECT_FALSE(ev.back().get<E::UploadFailed>()->file) << "no one file was refused";
    h.svc().with_model([](local_service::Model& m) { EXPECT_EQ(m.files.size(), 1u); });
}

TEST(RestUpload, FilesStoredAfterASignOutAreNeverAnnounced) {
    NetHarness h;
    connect(h);
    // With route_reply the file is really stored, but the answer comes 1.5 s late, which leaves
    // time to sign out and in again while the upload is still under way.
    h.svc().script_next("POST /rooms/1/files", {.delay = 1500ms, .route_reply = true});
    h.net().rest(upload({in_memory("late.txt", "text/plain", "late")}));
    // The sign-out must not come before the service has the request, or there might be no upload
    // in progress to test.
    ASSERT_TRUE(h.svc().wait_request("POST", "/rooms/1/files", 2s));
    h.net().send(NetCommand{NetCommand::Logout{}});
    EXPECT_TRUE(h.svc().wait_connections(0, 1s)) << "the upload kept the live connection open";
    // A new session with a live connection of its own, up before the file is stored.
    connect(h);
    ASSERT_TRUE(h.svc().wait_connection([](const local_service::ConnectionInfo& c) { return c.joined; }, 2s));
    // The wait of 2.5 s is longer than the 1.5 s delay, so it covers the moment the upload
    // finishes. At that point the new session's connection is up and could wrongly carry the
    // message.
    EXPECT_FALSE(h.svc().wait_frame_type("FileMessage", 2500ms));
    h.svc().with_model([](local_service::Model& m) { EXPECT_EQ(m.files.size(), 1u) << "stored, yet unannounced"; });
}

TEST(RestUpload, NoFilesIsUploadedAtOnceWithNothingSent) {
    NetHarness h;
    connect(h);
    // An empty batch is a success and not an error: the event comes with an empty list, and
    // neither a request nor a live message goes out.
    auto ev = run_until<E::Uploaded>(h, upload({}));
    EXPECT_TRUE(ev.back().get<E::Uploaded>()->files.empty());
    EXPECT_FALSE(h.svc().wait_frame_type("FileMessage", 200ms));
    // Looks for "/files" anywhere in the path, so an upload to a room or to a private partner
    // would both be noticed.
    for (auto& r : h.svc().requests()) EXPECT_EQ(r.path.find("/files"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::net
