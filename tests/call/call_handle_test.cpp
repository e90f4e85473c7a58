// The call handle: events in order without waiting; one Hangup however often
// the handle is moved; releasing unregisters only its own call; a started
// engine gets the signals held for its call first, then later ones, then
// what the handle sends, and its thread ends after the hang-up.
#include "call/call_handle.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "call_signal/live_registry.hpp"
#include "support/recording_session.hpp"

namespace tarnwick::call {
namespace {

using engine::EngineCommand;
using SM = protocol::ServerMessage;
using namespace std::chrono_literals;

void reset_registry() {
    std::lock_guard a(LIVE.mutex);
    std::lock_guard b(HELD.mutex);
    LIVE.live.reset();
    HELD.signals.clear();
}

struct Played {
    Sender<CallEvent> events;
    Receiver<EngineCommand> commands;
    std::optional<CallHandle> handle;
    Played() {
        auto [etx, erx] = make_channel<CallEvent>();
        auto [ctx, crx] = make_channel<EngineCommand>();
        events = std::move(etx);
        commands = std::move(crx);
        handle.emplace(std::move(erx), std::move(ctx));
    }
    std::vector<EngineCommand> taken() {
        std::vector<EngineCommand> out;
        while (auto c = commands.try_recv()) out.push_back(std::move(*c));
        return out;
    }
};

const EngineCommand hangup{EngineCommand::Hangup{}};

TEST(CallHandle, PollTakesEveryPendingEventOldestFirstAndStaysEmptyAfterTheEngineWent) {
    Played p;
    EXPECT_TRUE(p.handle->poll().empty());
    p.events.send({CallEvent::Connected{}});
    p.events.send({CallEvent::Ended{"bye"}});
    p.events = {};  // the engine is gone; what it sent is still there
    const std::vector<CallEvent> expected = {{CallEvent::Connected{}}, {CallEvent::Ended{"bye"}}};
    EXPECT_EQ(p.handle->poll(), expected);
    EXPECT_TRUE(p.handle->poll().empty());
}

TEST(CallHandle, ReleasingSendsOneHangupAcrossMovesAndMuteGoesAsACommand) {
    Played first;
    Played second;
    first.handle->set_muted(true);
    CallHandle moved = std::move(*first.handle);
    first.handle.reset();
    EXPECT_EQ(first.taken(), (std::vector<EngineCommand>{EngineCommand{EngineCommand::Mute{true}}}));
    *second.handle = std::move(moved);  // the call `second` held is released
    EXPECT_EQ(second.taken(), std::vector<EngineCommand>{hangup});
    EXPECT_TRUE(first.taken().empty());
    second.handle.reset();
    EXPECT_EQ(first.taken(), std::vector<EngineCommand>{hangup});
}

class StartedCall : public ::testing::Test {
protected:
    void SetUp() override { reset_registry(); }
    void TearDown() override { reset_registry(); }

    CallHandle start(const std::string& id, Role role = Role::Callee) {
        return CallHandle::start(role, {IceServer{{"stun:a"}, {}, {}}}, [] {}, id,
                                 [](const std::string&, const nlohmann::json&) {});
    }

    std::shared_ptr<test::SessionLog> log = std::make_shared<test::SessionLog>();
    test::ScopedSession session{test::recording_session(log)};
};

TEST_F(StartedCall, HeldSignalsGoFirstInOrderThenLaterOnesThenTheHandlesCommands) {
    on_server_message(SM{SM::CallSignal{"c-1", "offer", {{"sdp", "v=0 one"}}}});
    on_server_message(SM{SM::CallSignal{"c-other", "ice", 9}});
    on_server_message(SM{SM::CallSignal{"c-1", "ice", 1}});
    std::optional<CallHandle> handle = start("c-1");
    on_server_message(SM{SM::CallSignal{"c-1", "ice", 2}});
    handle->set_muted(true);
    socket_rejoined();
    handle.reset();
    ASSERT_TRUE(log->wait_line("Hangup"));
    EXPECT_EQ(log->of(Role::Callee, "c-1"), (std::vector<std::string>{"start:Callee:c-1:1", "Sdp:offer:v=0 one", "Ice:1", "Ice:2",
                                                         "Mute:1", "SocketBack", "Hangup"}));
    std::lock_guard lock(HELD.mutex);
    ASSERT_EQ(HELD.signals.size(), 1u);  // the other call's signal waits for its own engine
    EXPECT_EQ(HELD.signals[0].call_id, "c-other");
}

TEST_F(StartedCall, ReleasingAnOlderCallLeavesTheNewerRegistered) {
    std::optional<CallHandle> older = start("c-1");
    std::optional<CallHandle> newer = start("c-2");
    EXPECT_EQ(live_call_id(), "c-2");
    older.reset();
    EXPECT_EQ(live_call_id(), "c-2");
    newer.reset();
    EXPECT_EQ(live_call_id(), std::nullopt);
}

TEST_F(StartedCall, TheServiceEndingTheCallHangsUpItsEngine) {
    CallHandle handle = start("c-1");
    ASSERT_TRUE(log->wait_line("start:Callee:c-1:1"));
    on_server_message(SM{SM::CallEnded{"c-1", "hangup"}});
    EXPECT_TRUE(log->wait_line("Hangup"));
    EXPECT_EQ(live_call_id(), std::nullopt);
}

TEST_F(StartedCall, TheCallThreadAndItsWorkersEndAfterTheHangup) {
    ASSERT_TRUE(test::wait_threads("tarnwick-call", 0)) << "no call of an earlier test is left";
    std::optional<CallHandle> handle = start("c-1");
    ASSERT_TRUE(log->wait_line("start:Callee:c-1:1"));
    EXPECT_TRUE(test::wait_threads("tarnwick-call", 3)) << "the call thread and two workers";
    handle.reset();
    EXPECT_TRUE(test::wait_threads("tarnwick-call", 0));
}

}  // namespace
}  // namespace tarnwick::call
