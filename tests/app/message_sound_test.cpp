// The message sound as the application plays it: a private message blips,
// one that arrives while a call engine runs does not, and a muted sender
// makes no sound at all.
#include <gtest/gtest.h>

#include "call_signal/live_registry.hpp"
#include "call/ringer.hpp"
#include "support/app_harness.hpp"
#include "support/fake_speaker.hpp"

namespace tarnwick::app {
namespace {

struct MessageSound : ::testing::Test, test::AppHarness {
    MessageSound() {
        call::Ringer::use_opener(speaker.opener());
        app.message_sound = [this] { played.push_back(call::Ringer::blip()); };
    }
    ~MessageSound() override {
        for (std::size_t i = 0; i < speaker.openings(); ++i) speaker.wait_released(i);
        call::Ringer::use_opener({});
        std::lock_guard hold(call::LIVE.mutex);
        call::LIVE.live.reset();
    }
    void message_from(const std::string& peer) {
        app.incoming_pm(peer, "p-" + std::to_string(played.size()), "hello", {}, std::nullopt, std::nullopt, ctx);
    }
    test::FakeSpeaker speaker;
    std::vector<bool> played;
};

TEST_F(MessageSound, APrivateMessageBlips) {
    message_from("db-2");
    ASSERT_EQ(played, std::vector<bool>{true});
    ASSERT_TRUE(speaker.wait_openings(1));
    speaker.pull(0, 21600);  // the sound and its silent tail
    EXPECT_TRUE(speaker.wait_released(0));
}

TEST_F(MessageSound, NoneDuringACallAndNoneFromAMutedSender) {
    {
        std::lock_guard hold(call::LIVE.mutex);
        call::LIVE.live = call::Live{"c-9", {}};
    }
    message_from("db-2");
    EXPECT_EQ(played, std::vector<bool>{false});
    EXPECT_EQ(speaker.openings(), 0u);
    EXPECT_EQ(app.pm_msgs["db-2"].size(), 1u) << "the message itself still arrives";

    {
        std::lock_guard hold(call::LIVE.mutex);
        call::LIVE.live.reset();
    }
    app.muted.insert("db-3");
    message_from("db-3");
    EXPECT_EQ(played.size(), 1u) << "a muted sender's message is dropped before the sound";
}

}  // namespace
}  // namespace tarnwick::app
