// Two signed-in clients on the local service: messages with attachments,
// the size limit, edits, deletions and reactions travel from one client's
// actions to the other's state.
#include <gtest/gtest.h>

#include <fstream>

#include "two_clients.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using CM = protocol::ClientMessage;

// The tests rely on these ids: account 1 appears in the clients as "db-1" and account 2 as "db-2",
// and both clients join room 1. Client a is Ada and client b is Brook.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "password": "secret-brook"}
  ],
  "rooms": [{"id": 1, "name": "General", "owner": "ada"}],
  "contacts": [{"from": "ada", "to": "brook", "status": "accepted"}]
})";

class SendingService : public test::TwoClientsTest {
protected:
    std::string seed_text() const override { return k_seed; }

    // Binary mode keeps line ends as given, so the size on disk equals the length of the text. The
    // stream is a temporary that closes at the end of its statement, so the file is complete
    // before its path is returned.
    fs::path file(const std::string& name, const std::string& text) {
        fs::path p = dir.path / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Waits until both clients are in the room, so that a message sent next finds the other one
    // there. The function returns void because ASSERT_TRUE leaves it with a plain return.
    void join_both() {
        a->app.join_room(1, std::nullopt);
        b->app.join_room(1, std::nullopt);
        ASSERT_TRUE(until([&] { return a->app.joined_room == 1 && b->app.joined_room == 1; }));
    }
    // Gives null for an empty list, so a waiting condition can ask before anything has arrived.
    // The pointer goes into the list and holds only until the list changes; fetch it anew on every
    // check.
    const Msg* last_of(const std::vector<Msg>& list) { return list.empty() ? nullptr : &list.back(); }
};

TEST_F(SendingService, ARoomMessageWithTwoFilesReachesTheOtherClient) {
    join_both();
    a->app.attach(a->ctx, net::Picked{net::Picked::Path{file("notes.txt", "first file")}});
    a->app.attach(a->ctx, net::Picked{net::Picked::Path{file("plan.csv", "a,b\n1,2\n")}});
    a->app.composer_text = " both files ";
    a->app.submit();
    // The count is of files, not of requests, and is set by submit() itself, before any answer.
    EXPECT_EQ(a->app.uploads, 2u);
    // The message reaching b and the upload's answer reaching a are separate events with no fixed
    // order, so both are waited for.
    ASSERT_TRUE(until([&] { return !b->app.room_msgs.empty() && a->app.uploads == 0; }));
    const Msg& got = b->app.room_msgs.back();
    EXPECT_EQ(got.text, "both files");
    EXPECT_EQ(got.sender_id, "db-1");
    ASSERT_EQ(got.files.size(), 2u);
    EXPECT_EQ(got.files[0].filename, "notes.txt");
    // "first file" is ten bytes long.
    EXPECT_EQ(got.files[0].size, 10);
    EXPECT_EQ(got.files[1].filename, "plan.csv");
    ASSERT_TRUE(a->app.toast);
    EXPECT_EQ(a->app.toast->text, "Sent 2 files.");
}

TEST_F(SendingService, APrivateMessageWithAFileIsCopiedLocallyOnceAndReachesThePartner) {
    a->app.open_pm("db-2");
    b->app.open_pm("db-1");
    a->app.attach(a->ctx, net::Picked{net::Picked::Memory{"hello.txt", "text/plain", "hi there"}});
    a->app.composer_text = "for you";
    a->app.submit();
    // Indexing the map creates an empty list for a partner not yet known, so the condition can run
    // before the first message.
    ASSERT_TRUE(until([&] { return !b->app.pm_msgs["db-1"].empty() && a->app.uploads == 0; }));
    // The sender hears of its own file message twice, by the upload's answer and by the
    // confirmation. The extra time lets a second copy show itself before the count is checked.
    pump_for(300ms);
    const Msg& got = b->app.pm_msgs["db-1"].back();
    EXPECT_EQ(got.text, "for you");
    ASSERT_EQ(got.files.size(), 1u);
    EXPECT_EQ(got.files[0].filename, "hello.txt");
    ASSERT_EQ(a->app.pm_msgs["db-2"].size(), 1u) << "one local copy, not two";
    EXPECT_EQ(a->app.pm_msgs["db-2"][0].files.size(), 1u);
}

TEST_F(SendingService, AFileOverTheLimitIsRefusedBeforeAnythingGoesUp) {
    join_both();
    fs::path big = dir.path / "big.bin";
    std::ofstream(big) << "x";
    // The limit is 10 × 1024 × 1024 = 10485760 bytes and this is one more. Resizing gives the file
    // its length without writing ten megabytes, but needs it to exist, hence the single byte
    // written first.
    fs::resize_file(big, 10485761);
    a->app.attach(a->ctx, net::Picked{net::Picked::Path{big}});
    ASSERT_TRUE(a->app.pending_notice);
    EXPECT_EQ(a->app.pending_notice->text, "File is too large (max 10.0 MB).");
    EXPECT_TRUE(a->app.attachments.empty());
    // The refusal only leaves a notice; a pass of logic() turns it into the toast that the user
    // sees.
    a->app.logic(a->ctx);
    ASSERT_TRUE(a->app.toast);
    EXPECT_TRUE(a->app.toast->error);
}

TEST_F(SendingService, EditsDeletionsAndReactionsReachTheOtherClient) {
    join_both();
    a->app.composer_text = "helo";
    a->app.submit();
    // A room message gets its line only when it comes back from the service, so the sender has to
    // wait as well before its id can be read.
    ASSERT_TRUE(until([&] { return !a->app.room_msgs.empty() && !b->app.room_msgs.empty(); }));
    // A copy, because the id is needed long after this point, while the list it comes from goes on
    // changing.
    const std::string id = a->app.room_msgs.back().id;

    a->app.editing = std::pair{id, std::string("hello")};
    a->app.save_edit();
    ASSERT_TRUE(until([&] {
        auto* line = last_of(b->app.room_msgs);
        return line && line->text == "hello";
    }));
    EXPECT_TRUE(b->app.room_msgs.back().edited);

    b->app.toggle_reaction(id, "👍");
    ASSERT_TRUE(until([&] { return !a->app.room_msgs.back().reactions.empty(); }));
    EXPECT_EQ(a->app.room_msgs.back().reactions[0].emoji, "👍");
    // A reaction lists who gave it, here Brook alone, so taking it back removes the whole entry.
    EXPECT_EQ(a->app.room_msgs.back().reactions[0].user_ids, (std::vector<std::string>{"db-2"}));
    b->app.toggle_reaction(id, "👍");  // again: taken back
    ASSERT_TRUE(until([&] { return a->app.room_msgs.back().reactions.empty(); }));

    // The deletion is sent as a live message directly, not through one of the app's actions.
    a->app.net.ws(CM{CM::DeleteMessage{id}});
    ASSERT_TRUE(until([&] { return b->app.room_msgs.back().deleted; }));
    // A deleted message keeps its place in the list, marked and without text, so back() still
    // finds it.
    EXPECT_TRUE(b->app.room_msgs.back().text.empty());
}

TEST_F(SendingService, PrivateEditsAndReactionsReachThePartner) {
    a->app.open_pm("db-2");
    b->app.open_pm("db-1");
    a->app.composer_text = "are you in?";
    a->app.submit();
    ASSERT_TRUE(until([&] { return !b->app.pm_msgs["db-1"].empty(); }));
    ASSERT_EQ(a->app.pm_msgs["db-2"].size(), 1u) << "the local copy outlives the first page";
    // Both sides must know the message by this one id, since the edit and the reaction below name
    // it by nothing else.
    const std::string id = a->app.pm_msgs["db-2"].back().id;
    EXPECT_EQ(b->app.pm_msgs["db-1"].back().id, id) << "the client-made id is the message's id";

    a->app.editing = std::pair{id, std::string("are you in today?")};
    a->app.save_edit();
    ASSERT_TRUE(until([&] { return b->app.pm_msgs["db-1"].back().text == "are you in today?"; }));
    EXPECT_TRUE(b->app.pm_msgs["db-1"].back().edited);

    // The reaction carries no partner: the app takes it from the conversation open on b's side,
    // which is why both clients opened theirs first.
    b->app.toggle_reaction(id, "🎉");
    ASSERT_TRUE(until([&] { return !a->app.pm_msgs["db-2"].back().reactions.empty(); }));
    EXPECT_EQ(a->app.pm_msgs["db-2"].back().reactions[0].user_ids, (std::vector<std::string>{"db-2"}));
}

}  // namespace
}  // namespace tarnwick::app
