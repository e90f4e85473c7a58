// The live-call registry: signals go to the live call's engine or are held
// (at most 256) until its engine registers; the service ending, declining
// or busying a call hangs it up when live and purges its held signals.
#include "call_signal/live_registry.hpp"

#include <gtest/gtest.h>

namespace tarnwick::call {
namespace {

using engine::EngineCommand;
using SM = protocol::ServerMessage;

struct Engine {
    Sender<EngineCommand> tx;
    Receiver<EngineCommand> rx;
    Engine() { std::tie(tx, rx) = make_channel<EngineCommand>(); }
    std::vector<EngineCommand> taken() {
        std::vector<EngineCommand> out;
        while (auto c = rx.try_recv()) out.push_back(std::move(*c));
        return out;
    }
};

SM signal(const std::string& call, const std::string& kind, nlohmann::json data) {
    return SM{SM::CallSignal{call, kind, std::move(data)}};
}

class LiveRegistry : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        std::lock_guard a(LIVE.mutex);
        std::lock_guard b(HELD.mutex);
        LIVE.live.reset();
        HELD.signals.clear();
    }
    static std::size_t held() {
        std::lock_guard lock(HELD.mutex);
        return HELD.signals.size();
    }
};

TEST_F(LiveRegistry, FeedTurnsSignalsIntoCommands) {
    Engine e;
    feed(e.tx, "ice", {{"candidate", "a"}});
    feed(e.tx, "offer", {{"sdp", "v=0"}});
    feed(e.tx, "answer", {{"sdp", 5}});
    feed(e.tx, "answer", "v=0");
    EXPECT_EQ(e.taken(), (std::vector<EngineCommand>{EngineCommand{EngineCommand::Ice{{{"candidate", "a"}}}},
                                                     EngineCommand{EngineCommand::Sdp{"offer", "v=0"}}}));
}

TEST_F(LiveRegistry, SignalsHeldBeforeTheEngineAreFedInOrderWhenItRegisters) {
    on_server_message(signal("c-1", "offer", {{"sdp", "one"}}));
    on_server_message(signal("c-2", "offer", {{"sdp", "other"}}));
    on_server_message(signal("c-1", "ice", 1));
    Engine e;
    register_live("c-1", e.tx);
    on_server_message(signal("c-1", "ice", 2));
    EXPECT_EQ(e.taken(), (std::vector<EngineCommand>{EngineCommand{EngineCommand::Sdp{"offer", "one"}},
                                                     EngineCommand{EngineCommand::Ice{1}},
                                                     EngineCommand{EngineCommand::Ice{2}}}));
    EXPECT_EQ(held(), 1u);  // c-2 waits for its own engine
    EXPECT_EQ(live_call_id(), "c-1");
    socket_rejoined();
    EXPECT_EQ(e.taken(), (std::vector<EngineCommand>{EngineCommand{EngineCommand::SocketBack{}}}));
}

TEST_F(LiveRegistry, EndedCallsHangUpAndLeaveNoHeldSignalsBehind) {
    const SM enders[] = {SM{SM::CallEnded{"c-9", "hangup"}}, SM{SM::CallRejected{"c-9"}},
                         SM{SM::CallAnsweredElsewhere{"c-9"}}, SM{SM::CallBusy{"c-9"}}};
    for (const auto& end : enders) {
        for (int i = 0; i < 300; ++i) on_server_message(signal("c-9", "ice", i));
        EXPECT_EQ(held(), held_limit);
        on_server_message(end);
        EXPECT_EQ(held(), 0u);
    }
    // A later call is not blocked by what an earlier one left.
    on_server_message(signal("c-10", "ice", 0));
    EXPECT_EQ(held(), 1u);

    Engine e;
    register_live("c-11", e.tx);
    on_server_message(SM{SM::CallEnded{"other", "hangup"}});
    EXPECT_EQ(live_call_id(), "c-11");
    on_server_message(SM{SM::CallEnded{"c-11", "hangup"}});
    EXPECT_EQ(live_call_id(), std::nullopt);
    EXPECT_EQ(e.taken(), (std::vector<EngineCommand>{EngineCommand{EngineCommand::Hangup{}}}));
    socket_rejoined();  // no live call: nothing to tell
    EXPECT_TRUE(e.taken().empty());
}

}  // namespace
}  // namespace tarnwick::call
