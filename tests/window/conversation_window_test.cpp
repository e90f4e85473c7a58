// The open conversation in real windows against the local service: two
// clients talking in a room (the line shows once with sender and time, the
// composer's keys, the jump pill), a long room scrolled back page by page,
// and the retry bar once the service is gone.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "model.hpp"
#include "support/rig.hpp"
#include "support/seeds.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

std::string seed() {
    nlohmann::json s = test::ada_and_brook(false);
    s["rooms"].push_back({{"id", 5}, {"name", "Archive"}, {"owner", "ada"}, {"members", {"brook"}}});
    s["messages"].push_back({{"room", 1},
                             {"from", "brook"},
                             {"id", "m-hello"},
                             {"ts", "2026-12-20T09:00:00Z"},
                             {"text", "Morning, the build is green."}});
    test::add_lines(s, {.room = 5,
                        .count = 500,
                        .prefix = "m-arch-",
                        .from = [](int i) { return i % 2 ? "ada" : "brook"; },
                        .text = [](int i) { return fmt::format("Archive line {}", i); },
                        .ts = [](int i) {
                            return fmt::format("2026-12-{:02}T{:02}:{:02}:00Z", 10 + i / 100, i / 60 % 24, i % 60);
                        }});
    return s.dump();
}

class ConversationWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }

    std::unique_ptr<test::RigClient> signed_in(const std::string& name, const std::string& password) {
        return world.signed_in(name, name, password);
    }
    static std::size_t labelled(const std::vector<test::RigWidget>& log, const std::string& label) {
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [&](const test::RigWidget& w) { return w.label == label; }));
    }
    // The wheel over the middle of the message list.
    static bool wheel_list(test::RigClient& c, float notches) {
        return c.ok("wheel " + std::to_string(notches) + " @590,320");
    }

    test::RigWorld world{seed()};
};

TEST_F(ConversationWindow, ALineTypedInOneClientShowsOnceInTheOthersOpenRoom) {
    auto ada = signed_in("ada", "secret-ada");
    auto brook = signed_in("brook", "secret-brook");
    for (auto* c : {ada.get(), brook.get()}) {
        ASSERT_TRUE(c->open_room(1));
        ASSERT_TRUE(c->wait_screen("conversation"));
        ASSERT_TRUE(c->wait("Morning, the build is green."));
    }
    ASSERT_TRUE(ada->click_id("composer-field"));
    ASSERT_TRUE(ada->type("Hello from Ada"));
    ASSERT_TRUE(ada->press("Enter"));
    ASSERT_TRUE(brook->wait("Hello from Ada", 10s));
    // The list follows its end as the line comes: read it once at rest.
    ASSERT_TRUE(brook->settled("Hello from Ada")) << "the new line never came to rest";
    auto log = brook->log();
    EXPECT_EQ(labelled(log, "Hello from Ada"), 1u);
    auto line = std::find_if(log.begin(), log.end(), [](const auto& w) { return w.label == "Hello from Ada"; });
    auto name = std::find_if(log.begin(), log.end(), [](const auto& w) { return w.label == "Ada Lovelace"; });
    ASSERT_NE(name, log.end()) << "no sender name above the line";
    EXPECT_LT(name->y1, line->y0 + 1);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const auto& w) {
        return w.role == "label" && w.label.size() == 5 && w.label[2] == ':' && std::abs(w.y0 - name->y0) < 20;
    })) << "no time beside the sender";
    ASSERT_TRUE(ada->wait("Hello from Ada", 10s));
    EXPECT_EQ(ada->widget_id("composer-field")->value, "");

    // Shift+Enter breaks the line; Enter in the middle sends the text as it is.
    ASSERT_TRUE(ada->type("two"));
    ASSERT_TRUE(ada->press("Enter shift"));
    ASSERT_TRUE(ada->type("lines"));
    ASSERT_TRUE(ada->press("Enter"));
    ASSERT_TRUE(ada->type("middle"));
    ASSERT_TRUE(ada->press("Left"));
    ASSERT_TRUE(ada->press("Left"));
    ASSERT_TRUE(ada->press("Enter"));
    ASSERT_TRUE(brook->wait("middle", 10s));
    EXPECT_EQ(labelled(brook->log(), "two\\nlines"), 1u) << "Shift+Enter did not break the line";
    EXPECT_EQ(ada->widget_id("composer-field")->value, "");
    std::vector<std::string> chats;
    for (const auto& f : world.service->frames()) {
        auto j = nlohmann::json::parse(f.text, nullptr, false);
        if (j.is_object() && j.value("type", "") == "Chat") chats.push_back(j.value("message", ""));
    }
    EXPECT_EQ(chats, (std::vector<std::string>{"Hello from Ada", "two\nlines", "middle"}));
}

TEST_F(ConversationWindow, ScrolledUpTheOtherSeesThePillAndItTakesThemToTheEnd) {
    auto ada = signed_in("ada", "secret-ada");
    auto brook = signed_in("brook", "secret-brook");
    ASSERT_TRUE(ada->open_room(5));
    ASSERT_TRUE(brook->open_room(5));
    ASSERT_TRUE(brook->wait("Archive line 499", 15s));
    ASSERT_TRUE(ada->wait("Archive line 499", 15s));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(wheel_list(*brook, 3));
    ASSERT_TRUE(brook->wait_gone("Archive line 499"));
    ASSERT_TRUE(ada->click_id("composer-field"));
    for (const char* text : {"First news", "Second news"}) {
        ASSERT_TRUE(ada->type(text));
        ASSERT_TRUE(ada->press("Enter"));
        ASSERT_TRUE(ada->wait(text, 10s));
    }
    ASSERT_TRUE(brook->wait("2 new messages", 10s));
    EXPECT_FALSE(brook->widget("Second news"));
    ASSERT_TRUE(brook->click("2 new messages"));
    ASSERT_TRUE(brook->wait("Second news", 10s));
    ASSERT_TRUE(brook->wait_gone("2 new messages"));
}

TEST_F(ConversationWindow, ALongRoomScrollsBackPageByPageWithEveryLineOnce) {
    auto ada = signed_in("ada", "secret-ada");
    ASSERT_TRUE(ada->open_room(5));
    ASSERT_TRUE(ada->wait("Archive line 499", 15s));
    std::set<int> seen;
    bool top = false;
    for (int step = 0; step < 400 && !(top && seen.count(0)); ++step) {
        ASSERT_TRUE(wheel_list(*ada, 2));
        auto log = ada->log();
        std::map<std::string, int> shown;
        for (const auto& w : log) {
            if (w.label.rfind("Archive line ", 0) == 0) {
                ++shown[w.label];
                seen.insert(std::atoi(w.label.c_str() + 13));
            }
            if (w.label == "This is the very beginning of Archive.") top = true;
        }
        for (const auto& [label, n] : shown) ASSERT_EQ(n, 1) << label << " is shown twice";
    }
    ASSERT_TRUE(top) << "the beginning was never reached";
    std::string missing;
    for (int i = 0; i < 500; ++i)
        if (!seen.count(i)) missing += " " + std::to_string(i);
    EXPECT_EQ(seen.size(), 500u) << "lines were skipped on the way up:" << missing;
    auto pages = world.service->requests();
    std::set<std::string> befores;
    std::size_t asked = 0;
    for (const auto& r : pages)
        if (r.method == "GET" && r.path == "/rooms/5/history") {
            ++asked;
            befores.insert(r.target);
        }
    EXPECT_EQ(asked, 9u) << "450 older lines come in nine pages of 50";
    EXPECT_EQ(befores.size(), asked) << "a page was asked for twice";
}

// A service that sends a room's whole history as its first page: the room
// still opens at its end, and the line sent next is in view.
TEST_F(ConversationWindow, AFirstPageOfEighteenThousandLinesOpensAtItsEnd) {
    auto ada = signed_in("ada", "secret-ada");
    ASSERT_TRUE(ada->open_room(5));
    ASSERT_TRUE(ada->wait("Archive line 499", 15s));
    auto conn = world.service->wait_connection(
        [](const local_service::ConnectionInfo& c) { return c.user == "db-1" && c.room == 5; }, 10s);
    ASSERT_TRUE(conn);
    // Scrolled up a little, and the lines shown stay in the page: the list's
    // anchor is among its rows.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(wheel_list(*ada, 3));
    ASSERT_TRUE(ada->wait_gone("Archive line 499"));
    std::string page = R"({"type":"RoomHistory","room_id":5,"has_more":false,"messages":[)";
    for (int i = 0; i < 18000; ++i) {
        if (i) page += ',';
        page += fmt::format(R"(["m-arch-{}","2026-12-21T{:02}:{:02}:00Z","db-2","Brook Mendel","","Big line {}"])",
                            i, i / 60 % 24, i % 60, i);
    }
    page += "]}";
    ASSERT_TRUE(world.service->push(conn->id, page));
    auto composer = ada->widget_id("composer-field");
    ASSERT_TRUE(composer);
    // Rows just below the view are laid out too: the line is in view once it
    // stands above the composer.
    auto in_view = [&](const std::string& label) {
        auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            if (!ada->wait(label, 20s)) return false;
            auto w = ada->widget(label);
            if (w && w->y1 < composer->y0) return true;
        }
        return false;
    };
    ASSERT_TRUE(in_view("Big line 17999")) << "the room did not open at its end";
    EXPECT_FALSE(ada->widget("Big line 0"));
    EXPECT_TRUE(ada->shot("big-history-end"));

    ASSERT_TRUE(world.service->push(
        conn->id, R"({"type":"UserChat","id":"db-2","message_id":"m-big-next","message":"Sent next"})"));
    EXPECT_TRUE(in_view("Sent next")) << "the line sent next is out of view";
}

// The room kept its newest fifty lines through a lost connection, and the
// service's answer to the join that follows is the room's whole history, of
// real entries (replies, reactions) in one frame: the room still ends with
// its newest line, in view, and the line sent next shows below it.
TEST_F(ConversationWindow, AWholeHistoryAfterAReconnectionOpensAtItsEnd) {
    constexpr int total = 18000;
    world.service->with_model([](local_service::Model& m) {
        local_service::Room* room = m.room(5);
        room->lines.clear();
        for (int i = 0; i < total; ++i) {
            local_service::RoomLine line;
            line.id = fmt::format("m-big-{}", i);
            line.ts = fmt::format("2026-12-{:02}T{:02}:{:02}:00Z", 1 + i / 1440, i / 60 % 24, i % 60);
            line.sender = i % 2 ? 1 : 2;
            line.message = fmt::format("Big line {}", i);
            if (i % 500 == 499) line.reply_to = fmt::format("m-big-{}", i - 1);
            room->lines.push_back(std::move(line));
            if (i % 700 == 0) m.reactions[room->lines.back().id] = {{"\xF0\x9F\x91\x8D", {1, 2}}};
        }
    });
    auto ada = signed_in("ada", "secret-ada");
    ASSERT_TRUE(ada->open_room(5));
    ASSERT_TRUE(ada->wait("Big line 17999", 15s));
    auto first = world.service->wait_connection(
        [](const local_service::ConnectionInfo& c) { return c.user == "db-1" && c.room == 5; }, 10s);
    ASSERT_TRUE(first);

    // The next join is answered with every line, each in the array form so
    // the frame stays under the cap.
    std::size_t frame_size = 0;
    world.service->with_model([&](local_service::Model& m) {
        const local_service::Room& room = *m.room(5);
        nlohmann::json lines = nlohmann::json::array();
        for (const auto& line : room.lines) {
            nlohmann::json e = local_service::chat_entry_json(m, room, line);
            // The page's copy of the newest line reads anew, so the page is
            // seen to have arrived.
            if (&line == &room.lines.back()) e["message"] = "The newest line";
            lines.push_back(nlohmann::json::array({e["id"], e["ts"], e["sender_id"], e["sender_name"],
                                                   e["sender_role"], e["message"], e["msg_type"], e["files"],
                                                   e.value("reply_to", nlohmann::json()), e["reactions"],
                                                   e["edited"], e["deleted"]}));
        }
        std::string frame =
            nlohmann::json{{"type", "RoomHistory"}, {"room_id", 5}, {"messages", lines}, {"has_more", false}}.dump();
        frame_size = frame.size();
        m.next_history[5] = std::move(frame);
    });
    ASSERT_LT(frame_size, std::size_t{2} << 20);
    ASSERT_TRUE(world.service->drop(first->id));
    auto again = world.service->wait_connection(
        [&](const local_service::ConnectionInfo& c) { return c.id != first->id && c.user == "db-1" && c.room == 5; },
        20s);
    ASSERT_TRUE(again) << "the room was not joined again";

    auto composer = ada->widget_id("composer-field");
    ASSERT_TRUE(composer);
    // Rows just below the view are laid out too: a line is in view once it
    // stands above the composer, and the newest stands lowest.
    auto in_view_last = [&](const std::string& label) {
        auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            if (!ada->wait(label, 5s)) continue;
            auto log = ada->log();
            auto w = std::find_if(log.begin(), log.end(), [&](const auto& x) { return x.label == label; });
            if (w == log.end() || w->y1 >= composer->y0) continue;
            bool lowest = std::none_of(log.begin(), log.end(), [&](const auto& x) {
                return x.label.rfind("Big line ", 0) == 0 && x.label != label && x.y0 > w->y0 && x.y1 < composer->y0;
            });
            if (lowest) return true;
        }
        return false;
    };
    EXPECT_TRUE(in_view_last("The newest line")) << "the newest line is not the last one in view";
    EXPECT_FALSE(ada->widget("Big line 17949"));
    EXPECT_TRUE(ada->shot("big-history-after-reconnection"));

    ASSERT_TRUE(world.service->push(
        again->id, R"({"type":"UserChat","id":"db-2","message_id":"m-big-next","message":"Sent next"})"));
    EXPECT_TRUE(in_view_last("Sent next")) << "the line sent next is out of view";
}

TEST_F(ConversationWindow, WithTheServiceGoneEnterKeepsTheTextAndRetryStartsOver) {
    auto ada = signed_in("ada", "secret-ada");
    ASSERT_TRUE(ada->open_room(1));
    ASSERT_TRUE(ada->wait("Morning, the build is green."));
    world.service->stop();
    // Ten failed attempts take a while; the bar then stands below the composer.
    ASSERT_TRUE(ada->click_id("composer-field"));
    ASSERT_TRUE(ada->type("kept for later"));
    ASSERT_TRUE(ada->wait("Retry", 120s)) << "no retry bar after ten failed attempts";
    ASSERT_TRUE(ada->click_id("composer-field"));
    ASSERT_TRUE(ada->press("Enter"));
    EXPECT_EQ(ada->widget_id("composer-field")->value, "kept for later");
    bool noticed = false;
    for (int i = 0; i < 20 && !noticed; ++i) {
        auto log = ada->log();
        noticed = labelled(log, "Not connected to server yet.") + labelled(log, "Not connected \xE2\x80\x93 message not sent.") > 0;
    }
    EXPECT_TRUE(noticed) << "no notice that the message was not sent";
    ASSERT_TRUE(ada->click("Retry"));
    ASSERT_TRUE(ada->wait_gone("Retry", 5s)) << "Retry did not start over the count of attempts";
    EXPECT_EQ(ada->widget_id("composer-field")->value, "kept for later");
}

}  // namespace
}  // namespace tarnwick
