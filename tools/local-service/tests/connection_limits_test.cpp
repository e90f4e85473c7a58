// Connections over real sockets: the service keeps accepting after it ran
// out of descriptors, closes HTTP connections that stay silent, and serves
// one address only up to its cap, so no one client locks the others out.
#include "fixture.hpp"
#include "service_process.hpp"

#include <vector>

using namespace std::chrono_literals;
using service_process::timed_get;
using tcp = boost::asio::ip::tcp;

namespace {

namespace asio = boost::asio;

std::unique_ptr<tcp::socket> idle_connection(asio::io_context& ioc, uint16_t port) {
    auto s = std::make_unique<tcp::socket>(ioc);
    boost::system::error_code ec;
    s->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    return ec ? nullptr : std::move(s);
}

// Asks until the service answers 200, for up to `limit`.
bool answers_within(uint16_t port, std::chrono::seconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;)
        if (timed_get(port, "/privacy", 2s) == 200u) return true;
    return false;
}

TEST(ConnectionLimits, AfterRunningOutOfDescriptorsTheServiceAcceptsAgainOnceConnectionsClose) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers test whether memory can be read through a pipe: out of
    // descriptors, their type checks fail on sound objects and end the service.
    GTEST_SKIP() << "not under the sanitizers: their own checks need descriptors";
#endif
    service_process::Child svc(64);
    ASSERT_NE(svc.port, 0) << "the service did not start";
    ASSERT_EQ(timed_get(svc.port, "/privacy", 10s), 200u);
    {
        // Twice what the service may hold open: it runs out on the way.
        asio::io_context ioc;
        std::vector<std::unique_ptr<tcp::socket>> idle;
        for (int i = 0; i < 128; ++i)
            if (auto s = idle_connection(ioc, svc.port)) idle.push_back(std::move(s));
        ASSERT_EQ(idle.size(), 128u) << "the listener's backlog takes them all";
        // The service is out of descriptors while they stay.
        EXPECT_FALSE(timed_get(svc.port, "/privacy", 1s)) << "the service never ran out";
    }
    EXPECT_TRUE(answers_within(svc.port, 20s)) << "no new connection was served after the burst";
    EXPECT_TRUE(svc.running());
}

class CappedService : public ::testing::Test {
protected:
    void start(local_service::Options o) {
        svc = std::make_unique<local_service::Service>(fixture::model(), o);
        auto p = svc->start(0);
        ASSERT_TRUE(p) << p.error;
        port = *p;
    }
    std::unique_ptr<local_service::Service> svc;
    uint16_t port = 0;
};

TEST_F(CappedService, AnHttpConnectionThatSaysNothingIsClosed) {
    local_service::Options o;
    o.idle_timeout = 300ms;
    start(o);
    asio::io_context ioc;
    auto quiet = idle_connection(ioc, port);
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(service_process::closed_within(*quiet, 10s)) << "the silent connection stayed open";
    EXPECT_EQ(timed_get(port, "/privacy", 10s), 200u) << "a connection that asks is answered";
}

TEST_F(CappedService, OneAddressIsServedUpToItsCapAndAgainOnceOneCloses) {
    local_service::Options o;
    o.max_connections_per_address = 4;
    start(o);
    asio::io_context ioc;
    std::vector<std::unique_ptr<tcp::socket>> held;
    for (int i = 0; i < 3; ++i) held.push_back(idle_connection(ioc, port));
    // A live connection counts too.
    auto live = test_client::Ws::open(port, svc->sign_in("ada"));
    ASSERT_TRUE(live->is_open());
    ASSERT_TRUE(svc->wait_connections(1, 10s));

    auto extra = idle_connection(ioc, port);
    ASSERT_TRUE(extra);
    EXPECT_TRUE(service_process::closed_within(*extra, 10s)) << "a fifth connection was kept";
    EXPECT_FALSE(timed_get(port, "/privacy", 2s)) << "a fifth connection was served";

    held.pop_back();
    EXPECT_TRUE(answers_within(port, 10s)) << "the address was not served again after one closed";
    live->send({{"type", "Ping"}});
    EXPECT_TRUE(live->next_of("Pong", 10s)) << "the connections within the cap go on";
}

}  // namespace
