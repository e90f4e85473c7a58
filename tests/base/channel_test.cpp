#include "base/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace tarnwick {
namespace {

TEST(Channel, DeliversInOrderAndTryRecvNeverBlocks) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_FALSE(rx.try_recv().has_value());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(tx.send(i));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rx.try_recv(), i);
    EXPECT_FALSE(rx.try_recv().has_value());
}

TEST(Channel, SendOnClosedReceiverDropsQuietly) {
    auto [tx, rx] = make_channel<std::string>();
    rx.close();
    EXPECT_TRUE(tx.is_closed());
    EXPECT_FALSE(tx.send("lost"));
}

TEST(Channel, ReceiverDroppedClosesEverySender) {
    auto pair = make_channel<int>();
    Sender<int> a = pair.first;
    Sender<int> b = a;
    { auto rx = std::move(pair.second); }
    EXPECT_FALSE(a.send(1));
    EXPECT_FALSE(b.send(2));
}

TEST(Channel, SendersGoneEndsBlockingReceiveAfterTheQueueDrains) {
    auto [tx, rx] = make_channel<int>();
    tx.send(7);
    { auto gone = std::move(tx); }
    EXPECT_TRUE(rx.senders_gone());
    EXPECT_EQ(rx.recv(), 7);
    EXPECT_FALSE(rx.recv().has_value());
}

TEST(Channel, ManySendersEachValueOnce) {
    auto [tx, rx] = make_channel<int>();
    constexpr int threads = 8, per = 2000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([tx = tx, t] {
            for (int i = 0; i < per; ++i) tx.send(t * per + i);
        });
    { auto last = std::move(tx); }
    std::set<int> got;
    while (auto v = rx.recv()) EXPECT_TRUE(got.insert(*v).second);
    for (auto& th : pool) th.join();
    EXPECT_EQ(got.size(), static_cast<size_t>(threads * per));
}

TEST(Channel, WakerCalledAfterEachSuccessfulSendOnly) {
    std::atomic<int> wakes{0};
    auto [tx, rx] = make_channel<int>([&] { ++wakes; });
    tx.send(1);
    tx.send(2);
    EXPECT_EQ(wakes.load(), 2);
    rx.close();
    tx.send(3);
    EXPECT_EQ(wakes.load(), 2);
}

}  // namespace
}  // namespace tarnwick
