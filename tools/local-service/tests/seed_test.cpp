// Seed reading, and the program itself: a missing or broken seed stops it
// with a clear message; the shipped seed serves its sample accounts.
#include "fixture.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

using fixture::json;
using namespace std::chrono_literals;

namespace {

TEST(Seed, FaultsAreNamedWithTheirPlace) {
    struct Case { const char* seed; const char* error; };
    const Case cases[] = {
        {"{\"accounts\": [", "the seed is not valid JSON"},
        {"[]", "the seed must be a JSON object"},
        {R"({"accounts": {}})", "\"accounts\" must be a list"},
        {R"({"accounts": [{"id": 1, "name": "A", "username": "a1"}]})", "accounts[0]: missing \"password\""},
        {R"({"accounts": [{"id": "1", "name": "A", "username": "a1", "password": "p"}]})",
         "accounts[0]: \"id\" must be a 32-bit integer"},
        {R"({"accounts": [{"id": 1, "name": "A", "username": "a1", "password": "p"},
                          {"id": 1, "name": "B", "username": "b1", "password": "p"}]})",
         "accounts[1]: the id 1 is taken"},
        {R"({"rooms": [{"id": 1, "name": "R", "owner": "ghost"}]})",
         "rooms[0]: no account with the user name \"ghost\""},
        {R"({"messages": [{"room": 5, "from": "a1", "text": "hi"}]})", "messages[0]: no room with that id"},
        {R"({"rooms": [{"id": 1, "name": "R", "max_capacity": "12"}]})",
         "rooms[0]: \"max_capacity\" must be a 32-bit integer"},
        {R"({"rooms": [{"id": 1, "name": "R", "max_capacity": 0}]})", "rooms[0]: \"max_capacity\" must be at least 1"},
        {R"({"contacts": [{"from": "x", "to": "y", "status": "friends"}]})", "contacts[0]: no account"},
        {R"({"accounts": [{"id": 1, "name": "A", "username": "a1", "password": "p"}],
             "files": [{"id": 1, "filename": "f", "mime": "text/plain", "from": "a1"}]})",
         "files[0]: needs \"path\" or \"text\""},
        {R"({"accounts": [{"id": 1, "name": "A", "username": "a1", "password": "p"}],
             "files": [{"id": 1, "filename": "f", "mime": "image/png", "from": "a1", "path": "/nonexistent/f.png"}]})",
         "files[0]: cannot read /nonexistent/f.png"},
        {R"({"accounts": [{"id": 1, "name": "A", "username": "a1", "password": "p"}],
             "rooms": [{"id": 1, "name": "R"}],
             "messages": [{"room": 1, "from": "a1", "text": "hi", "files": [7]}]})",
         "messages[0]: \"files\"[0] names no file"},
        {R"({"accounts": [{"id": 1, "name": "A", "username": "a1", "password": "p"}],
             "rooms": [{"id": 1, "name": "R"}],
             "messages": [{"room": 1, "from": "a1", "text": "hi", "reactions": [{"emoji": "x", "by": ["zed"]}]}]})",
         "messages[0].reactions[0]: no account with the user name \"zed\""},
        {R"({"accounts": [{"id": 1, "name": "A", "username": "a1", "password": "p", "online": "yes"}]})",
         "accounts[0]: \"online\" must be true or false"},
        {R"({"accounts": [{"id": 1, "name": "A", "username": "a1", "password": "p"}],
             "rooms": [{"id": 1, "name": "R", "unread_for": ["a1"]}]})",
         "rooms[0]: \"a1\" in \"unread_for\" is no member"},
        {R"({"accounts": [{"id": 1, "name": "A", "username": "a1", "password": "p"}],
             "private_messages": [{"from": "a1", "to": "a1", "text": "Missed call", "call": 1}]})",
         "private_messages[0]: \"call\" must be true or false"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.seed);
        auto m = local_service::model_from_seed_text(c.seed, 1);
        ASSERT_FALSE(m);
        EXPECT_NE(m.error.find(c.error), std::string::npos) << m.error;
    }
}

TEST(Seed, ARoomKeepsItsCapacityOrTakesTheNewRoomOne) {
    auto m = local_service::model_from_seed_text(
        R"({"rooms": [{"id": 1, "name": "Small", "max_capacity": 12}, {"id": 2, "name": "Plain"}]})", 1);
    ASSERT_TRUE(m) << m.error;
    EXPECT_EQ(m->room(1)->max_capacity, 12);
    EXPECT_EQ(m->room(2)->max_capacity, 50);
}

TEST(Seed, AnEmptyObjectIsAnEmptyService) {
    auto m = local_service::model_from_seed_text("{}", 1);
    ASSERT_TRUE(m) << m.error;
    EXPECT_TRUE(m->accounts.empty());
}

// What a person trying the client meets: a long room with every kind of
// message, and a long private conversation.
TEST(Seed, TheShippedSeedIsAWorldWorthTrying) {
    auto m = local_service::load_seed_file(LOCAL_SERVICE_SEED, 1);
    ASSERT_TRUE(m) << m.error;
    const local_service::Room* general = m->room(1);
    ASSERT_TRUE(general);
    EXPECT_GE(general->lines.size(), 300u);
    std::set<std::string> days;
    size_t replies = 0, with_files = 0, with_reactions = 0, with_link = 0;
    for (size_t i = 0; i < general->lines.size(); ++i) {
        const auto& l = general->lines[i];
        days.insert(l.ts.substr(0, 10));
        if (i > 0) {
            EXPECT_LE(general->lines[i - 1].ts, l.ts) << l.id << " is out of order";
        }
        replies += l.reply_to.has_value();
        with_files += m->message_files.count(l.id);
        with_reactions += m->reactions.count(l.id);
        for (auto& [url, preview] : m->link_previews) with_link += l.message.find(url) != std::string::npos;
    }
    EXPECT_GE(days.size(), 4u);
    EXPECT_GE(replies, 2u);
    EXPECT_GE(with_files, 2u);
    EXPECT_GE(with_reactions, 3u);
    EXPECT_GE(with_link, 1u);
    EXPECT_FALSE(general->pins.empty());
    std::set<std::string> mimes;
    for (auto& f : m->files) mimes.insert(f.mime.substr(0, f.mime.find('/')));
    EXPECT_TRUE(mimes.count("image") && mimes.size() >= 2) << "a picture and another file";
    for (auto& f : m->files) EXPECT_FALSE(f.bytes.empty()) << f.filename;
    size_t ada_to_brook = 0, brook_to_ada = 0;
    for (auto& p : m->private_messages) {
        ada_to_brook += p.from == 1 && p.to == 2;
        brook_to_ada += p.from == 2 && p.to == 1;
    }
    EXPECT_GE(ada_to_brook, 55u);
    EXPECT_GE(brook_to_ada, 55u);
}

struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun run_program(const std::string& args) {
    std::string cmd = std::string(LOCAL_SERVICE_PROGRAM) + " " + args + " 2>&1";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::filesystem::path temp_file(const std::string& name, const std::string& content) {
    auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::ofstream(path) << content;
    return path;
}

TEST(Program, MissingOrBrokenSeedStopsWithAClearMessage) {
    auto broken = temp_file("broken-seed.json", "{\"accounts\": [{\"id\": 1,");
    auto wrong = temp_file("wrong-seed.json", R"({"accounts": [{"id": 1, "name": "A", "username": "a1"}]})");
    struct Case { std::string args; std::string says; };
    const Case cases[] = {
        {"--port 0 --seed /nonexistent/seed.json", "cannot open the seed file /nonexistent/seed.json"},
        {"--port 0 --seed " + broken.string(), "not valid JSON"},
        {"--port 0 --seed " + wrong.string(), "accounts[0]: missing \"password\""},
        {"--port 0", "--seed FILE is required"},
        {"--seed " + std::string(LOCAL_SERVICE_SEED) + " --port 99999", "--port needs a number"},
        {"--seed " + std::string(LOCAL_SERVICE_SEED) + " --colour blue", "unknown flag --colour"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args);
        ProgramRun r = run_program(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    std::filesystem::remove(broken);
    std::filesystem::remove(wrong);
}

TEST(Program, ServesTheShippedSeedOnThePortItWritesDown) {
    auto port_file = std::filesystem::temp_directory_path() / ("port-" + std::to_string(getpid()));
    std::filesystem::remove(port_file);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(LOCAL_SERVICE_PROGRAM, LOCAL_SERVICE_PROGRAM, "--port", "0", "--seed", LOCAL_SERVICE_SEED,
              "--port-file", port_file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    uint16_t port = 0;
    for (int i = 0; i < 1000 && port == 0; ++i) {  // polls for up to 10 s; seed hashing takes a moment
        std::ifstream in(port_file);
        int p = 0;
        if (in >> p) port = static_cast<uint16_t>(p);
        else std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(port, 0) << "no port file";
    auto login = test_client::post_json(port, "/login", {{"email", "ada@tarnwick.test"},
                                                         {"password", "analytical-engine"}});
    EXPECT_EQ(login.status, 200u) << login.body;
    EXPECT_EQ(login.body_json()["user"]["name"], "Ada Lovelace");
    // Every shipped room has a capacity, so the lists never show "of 0".
    auto rooms = test_client::call(port, "GET", "/rooms", "",
                                   {{"Authorization", "Bearer " + login.body_json()["token"].get<std::string>()}});
    ASSERT_EQ(rooms.status, 200u) << rooms.body;
    ASSERT_FALSE(rooms.body_json().empty());
    for (const auto& r : rooms.body_json()) EXPECT_GE(r.at("max_capacity").get<int>(), 1) << r.dump();
    kill(child, SIGTERM);
    int st = 0;
    waitpid(child, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    std::filesystem::remove(port_file);
}

}  // namespace
