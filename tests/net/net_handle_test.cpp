// The handle's side of the channels: events come out in the order one
// producer sent them, each asks for one repaint (the keep-alive's answer only
// wakes the frame step), and nothing of a session that has ended comes out,
// even when it was already queued.
#include "net/net.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/raw_http_server.hpp"

namespace tarnwick::net {
namespace {

struct Wired {
    std::atomic<int> repaints{0}, wakes{0};
    std::shared_ptr<SessionClock> clock = std::make_shared<SessionClock>();
    Net net;
    EventSink sink;
    explicit Wired(bool with_wake = false) {
        auto [tx, rx] = make_channel<QueuedEvent>();
        net = Net{std::move(rx), CommandSender(), clock, nullptr};
        sink = EventSink{std::move(tx), [this] { ++repaints; }, clock, clock->current()};
        if (with_wake) sink.wake = [this] { ++wakes; };
    }
};

NetEvent push(protocol::ServerMessage::Kind kind) {
    return NetEvent{NetEvent::ServerPush{std::make_shared<const protocol::ServerMessage>(protocol::ServerMessage{std::move(kind)})}};
}

std::vector<std::string> notices(const std::vector<NetEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.get<NetEvent::Notice>() ? e.get<NetEvent::Notice>()->text : "?");
    return out;
}

// The keep-alive's answer changes nothing shown: it wakes the frame step
// without a frame; every other push asks for one. Without a way to wake,
// the answer asks for a frame too.
TEST(NetHandle, TheKeepAlivesAnswerWakesWithoutARepaint) {
    Wired w(true);
    emit(w.sink, push(protocol::ServerMessage::Pong{}));
    EXPECT_EQ(w.wakes, 1);
    EXPECT_EQ(w.repaints, 0);
    emit(w.sink, push(protocol::ServerMessage::SendRejected{"rate_limited"}));
    EXPECT_EQ(w.wakes, 1);
    EXPECT_EQ(w.repaints, 1);
    EXPECT_EQ(w.net.poll().size(), 2u) << "the answer is taken like any event";

    Wired plain;
    emit(plain.sink, push(protocol::ServerMessage::Pong{}));
    EXPECT_EQ(plain.repaints, 1);
}

TEST(NetHandle, PollGivesWhatOneProducerSentInOrderWithARepaintEach) {
    Wired w;
    EXPECT_TRUE(w.net.poll().empty());
    for (const char* t : {"a", "b", "c"}) emit(w.sink, NetEvent{NetEvent::Notice{t}});
    EXPECT_EQ(notices(w.net.poll()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(w.repaints, 3);
    EXPECT_TRUE(w.net.poll().empty());
}

TEST(NetHandle, EventsOfAnEndedSessionAreDroppedEvenWhenAlreadyQueued) {
    Wired w;
    emit(w.sink, NetEvent{NetEvent::Notice{"queued before sign-out"}});
    std::uint64_t next = w.clock->end();
    emit(w.sink, NetEvent{NetEvent::Notice{"after sign-out"}});
    EXPECT_EQ(w.repaints, 1);
    emit(w.sink.for_session(next), NetEvent{NetEvent::Notice{"new session"}});
    EXPECT_EQ(notices(w.net.poll()), (std::vector<std::string>{"new session"}));
}

TEST(NetHandle, ASignInAskedForBeforeASignOutStaysStale) {
    SessionClock clock;
    std::uint64_t asked = clock.current();
    std::uint64_t after_logout = clock.end();
    EXPECT_EQ(clock.renew(asked), asked);
    EXPECT_EQ(clock.current(), after_logout);
    std::uint64_t fresh = clock.renew(after_logout);
    EXPECT_NE(fresh, after_logout);
    EXPECT_EQ(clock.current(), fresh);
}

// Polls `net` until an event of kind K comes or `limit` passes.
template <class K>
std::optional<K> wait_for(Net& net, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        for (auto& e : net.poll())
            if (auto* k = e.get<K>()) return *k;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

TEST(NetHandle, TheFirstStartFillsTheProcessWideSenderAndASecondLeavesIt) {
    if (SENDER.filled()) GTEST_SKIP() << "an earlier test of this process started a network client";
    test::RawHttpServer server([](const std::string&) { return test::RawHttpServer::reply(401, R"({"error":"no"})"); });
    Net first = Net::start([] {});
    ASSERT_TRUE(SENDER.filled());
    Net second = Net::start([] {});
    ASSERT_TRUE(SENDER.send(NetCommand{NetCommand::Login{server.url(""), "ada", "pw"}}));
    auto failed = wait_for<NetEvent::LoginFailed>(first, std::chrono::seconds(5));
    ASSERT_TRUE(failed) << "the command did not reach the first client";
    EXPECT_EQ(failed->message, "no");
    EXPECT_TRUE(second.poll().empty());
}

}  // namespace
}  // namespace tarnwick::net
