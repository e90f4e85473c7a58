// The call handle: events in order without waiting, and exactly one hang-up
// however often the handle is moved.
#include "call/call_handle.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tarnwick::call {
namespace {

TEST(CallHandle, PollTakesEveryPendingEventOldestFirst) {
    auto [tx, rx] = make_channel<CallEvent>();
    CallHandle handle(std::move(rx), [] {});
    EXPECT_TRUE(handle.poll().empty());
    tx.send({CallEvent::Connected{}});
    tx.send({CallEvent::Ended{"bye"}});
    const std::vector<CallEvent> expected = {{CallEvent::Connected{}}, {CallEvent::Ended{"bye"}}};
    EXPECT_EQ(handle.poll(), expected);
    EXPECT_TRUE(handle.poll().empty());
}

TEST(CallHandle, ReleasingHangsUpOnceAcrossMoves) {
    auto hung = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    {
        auto [tx, rx] = make_channel<CallEvent>();
        std::optional<CallHandle> a;
        a.emplace(std::move(rx), [hung] { ++*hung; });
        CallHandle b = std::move(*a);
        a.reset();
        EXPECT_EQ(*hung, 0);
        auto [tx2, rx2] = make_channel<CallEvent>();
        CallHandle c(std::move(rx2), [other] { ++*other; });
        c = std::move(b);  // the call c held is released
        EXPECT_EQ(*other, 1);
        EXPECT_EQ(*hung, 0);
    }
    EXPECT_EQ(*hung, 1);
    EXPECT_EQ(*other, 1);
}

}  // namespace
}  // namespace tarnwick::call
