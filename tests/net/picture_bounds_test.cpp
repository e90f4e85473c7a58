// A hostile server against the picture downloads: replies far larger than
// any picture, many at once, and bytes that come one at a time. Memory stays
// bounded, every download ends, and the user reads why.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "support/peak_memory.hpp"
#include "support/raw_http_server.hpp"
#include "support/rest_run.hpp"

namespace tarnwick::net {
namespace {

using namespace std::chrono_literals;

using test::NetHarness;
using test::run_until;
using test::text_of;
using E = NetEvent;
using R = Rest;

constexpr std::size_t MiB = std::size_t{1} << 20;

// Streams `total` bytes of picture-looking noise on every connection, with no
// length announced (so only the bytes themselves can tell the client to stop),
// and counts what is open at once and what has ended.
struct Flood {
    explicit Flood(std::size_t total)
        : server([this, total](int fd, const std::string&) {
              const int now = ++open;
              int seen = most.load();
              while (now > seen && !most.compare_exchange_weak(seen, now)) {
              }
              std::string chunk(256 << 10, '\x5a');
              bool alive = server.send_all(
                  fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n\x89PNG\r\n\x1a\n");
              for (std::size_t sent = 0; alive && sent < total; sent += chunk.size()) alive = server.send_all(fd, chunk);
              --open;
              ++ended;
          }) {}
    std::atomic<int> open{0};
    std::atomic<int> most{0};
    std::atomic<int> ended{0};
    test::RawHttpServer server;
};

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Eight pictures answered with 100 MiB each used to take some 800 MB: each
// may hold one picture's cap, and all of them together the pool.
TEST(PictureBounds, EightHugeRepliesAtOnceStayWithinThePool) {
    Flood flood(100 * MiB);
    net::Timing timing = test::fast_timing();
    timing.stall = 5s;  // the flood is fast; only the caps may end it
    NetHarness h(timing);
    h.sign_in();
    test::PeakMemory memory;
    for (int i = 0; i < 8; ++i) h.net().rest(R{R::Avatar{flood.server.url("/photo-" + std::to_string(i) + ".png")}});
    ASSERT_TRUE(wait_for([&] { return flood.ended == 8; }, 60s))
        << flood.ended << " of the 8 floods ended: a download was not cut off";
    const std::size_t grown = memory.growth();
    std::printf("[ figure ] peak growth with 8 floods of 100 MiB: %zu MiB (at most %d side by side)\n", grown / MiB,
                flood.most.load());
    // One more may overlap for a moment: the server notices a closed
    // connection a little after the client has moved on to the next.
    EXPECT_LE(flood.most.load(), int(timing.pictures_held / timing.picture_bytes) + 1)
        << "more pictures at once than the pool holds";
    // Under AddressSanitizer freed memory sits in quarantine and every block
    // carries red zones: resident memory says nothing of the program there.
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(grown, 160 * MiB) << "picture downloads held " << grown / MiB << " MiB";
#endif
    // Nothing of them reached the application.
    for (const auto& e : h.gather(200ms)) EXPECT_FALSE(e.is<E::Avatar>()) << test::kind_name(e);
}

// The pool delays pictures, it never loses one: small ones queued behind
// floods still come.
TEST(PictureBounds, PicturesQueuedBehindTheFloodStillArrive) {
    Flood flood(40 * MiB);
    test::RawHttpServer small([](const std::string&) { return test::RawHttpServer::reply(200, "tiny", "image/png"); });
    net::Timing timing = test::fast_timing();
    timing.stall = 5s;
    timing.picture_bytes = 1 * MiB;
    timing.pictures_held = 2 * MiB;  // two at once
    NetHarness h(timing);
    h.sign_in();
    for (int i = 0; i < 4; ++i) h.net().rest(R{R::Avatar{flood.server.url("/f" + std::to_string(i))}});
    for (int i = 0; i < 3; ++i) h.net().rest(R{R::Avatar{small.url("/s" + std::to_string(i))}});
    int arrived = 0;
    while (arrived < 3) {
        auto avatar = h.next<E::Avatar>(20s);
        ASSERT_TRUE(avatar) << "only " << arrived << " of the 3 small pictures came";
        EXPECT_EQ(avatar->bytes, "tiny");
        ++arrived;
    }
    EXPECT_LE(flood.most.load(), 3);
}

TEST(PictureBounds, OversizedRepliesSaySoAndSlowOnesEnd) {
    net::Timing timing = test::fast_timing();
    timing.stall = 400ms;
    timing.picture_bytes = 1 * MiB;
    NetHarness h(timing);
    h.sign_in();
    h.svc().with_model([](local_service::Model& m) {
        m.files.push_back({600, "big.png", "image/png", std::string(2 * MiB, 'p'), std::nullopt, 1, 1,
                           "2026-12-01T10:00:00Z"});
        m.files.push_back({601, "slow.png", "image/png", std::string(16 << 10, 'q'), std::nullopt, 1, 1,
                           "2026-12-01T10:00:00Z"});
    });
    protocol::FileRef big;
    big.id = 600;
    big.mime = "image/png";
    auto capped = run_until<E::Error>(h, R{R::Image{big, true}});
    EXPECT_EQ(text_of(capped.back()), "Download failed: the reply is larger than 1 MiB");

    // A list larger than any reply: the reply came, too big, and says so.
    h.svc().script_next("GET /rooms", {.body = "[" + std::string(5 * MiB, ' ') + "]"});
    auto rooms = run_until<E::Error>(h, R{R::Rooms{}});
    EXPECT_EQ(text_of(rooms.back()), "the reply is larger than 4 MiB");

    // A byte now and then keeps the stall watch quiet; the least rate does not.
    protocol::FileRef slow;
    slow.id = 601;
    slow.mime = "image/png";
    h.svc().script_next("GET /files/601", {.route_reply = true, .chunk = 1, .pause = 100ms});
    auto trickle = run_until<E::Error>(h, R{R::Image{slow, true}}, 10s);
    ASSERT_FALSE(trickle.empty()) << "a trickling picture was never ended";
    EXPECT_EQ(text_of(trickle.back()),
              "Download failed: the transfer is too slow: less than 1024 bytes a second for 400 ms");
}

}  // namespace
}  // namespace tarnwick::net
