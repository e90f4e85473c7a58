#include "single/instance.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/log_capture.hpp"

namespace tarnwick::single {
namespace {

using namespace std::chrono_literals;

// A client connection to the test port; closed with the object.
struct Conn {
    explicit Conn(std::uint16_t port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Conn() { ::close(fd); }
    void send(const std::string& s) { (void)::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }
    int fd;
    bool connected;
};

// A test port's claimed instance, listening, counting repaints. The count
// is shared: the detached listener thread may outlive the test's object.
struct Running {
    explicit Running(Options o = {0, 2000ms}) {
        auto claimed = claim(o);
        EXPECT_TRUE(claimed && claimed->listener);
        port = claimed->port();
        rx = claimed->listen([count = repaints] { count->fetch_add(1); });
    }
    std::uint16_t port = 0;
    std::shared_ptr<std::atomic<int>> repaints = std::make_shared<std::atomic<int>>(0);
    Receiver<ShowRequest> rx;
};

TEST(SingleInstance, EveryConnectionIsOneShowRequestWithARepaint) {
    Running first;
    ASSERT_NE(first.port, 0);
    const std::string sends[] = {"show\n", "", "not a show request at all, longer than sixteen bytes"};
    int expected = 0;
    for (const auto& s : sends) {
        {
            Conn c(first.port);
            ASSERT_TRUE(c.connected);
            c.send(s);
        }
        ASSERT_TRUE(first.rx.recv_for(5s)) << "no show request for \"" << s << "\"";
        ++expected;
        // The repaint follows the send on the same thread.
        for (int i = 0; i < 500 && first.repaints->load() < expected; ++i) std::this_thread::sleep_for(1ms);
        EXPECT_EQ(first.repaints->load(), expected);
    }
    EXPECT_FALSE(first.rx.try_recv());
}

// A second start, as its own process: it finds the port held, tells the
// first instance, and ends with status 0.
TEST(SingleInstance, SecondStartTellsFirstOnceAndExitsZero) {
    Running first;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto second = claim({first.port, 2000ms});
        ::_exit(second ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second start did not see the first instance";
    EXPECT_TRUE(first.rx.recv_for(5s));
    EXPECT_FALSE(first.rx.recv_for(100ms)) << "more than one show request";
}

// A peer that connects and neither writes nor closes must not stop a later
// start from being heard.
TEST(SingleInstance, IdleConnectionDoesNotBlockALaterOne) {
    Running first({0, 100ms});
    Conn idle(first.port);
    ASSERT_TRUE(idle.connected);
    ASSERT_FALSE(claim({first.port, 100ms}));
    EXPECT_TRUE(first.rx.recv_for(5s));
    EXPECT_TRUE(first.rx.recv_for(5s));
}

// Twenty idle peers, each with a long read limit: a second start is still
// heard at once, not after twenty limits one after the other.
TEST(SingleInstance, ACrowdOfIdleConnectionsDoesNotDelayASecondStart) {
    Running first({0, 60s});
    std::vector<std::unique_ptr<Conn>> idle;
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<Conn>(first.port));
        ASSERT_TRUE(idle.back()->connected);
    }
    ASSERT_FALSE(claim({first.port, 100ms}));
    EXPECT_TRUE(first.rx.recv_for(20s)) << "the second start waited behind the idle connections";
    // The idle ones still count, each when it closes.
    idle.resize(19);
    EXPECT_TRUE(first.rx.recv_for(20s)) << "a closed idle connection was not counted";
}

TEST(SingleInstance, BusyButUnansweringPortStartsRegardless) {
    // Bound but not listening: binding fails and a connection is refused.
    int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
    std::uint16_t port = ntohs(a.sin_port);

    test::LogCapture log("single");
    auto inst = claim({port, 100ms});
    ASSERT_TRUE(inst);
    EXPECT_FALSE(inst->listener);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find_last_not_of("\r\n") + 1),
              "warning: port " + std::to_string(port) + " is busy but unanswering; starting regardless");
    auto rx = inst->listen([] {});
    EXPECT_TRUE(rx.senders_gone());
    EXPECT_FALSE(rx.try_recv());
    ::close(holder);
}

TEST(SingleInstance, ThreadEndsAndFreesThePortOnceTheReceiverIsGone) {
    std::uint16_t port;
    {
        Running first;
        port = first.port;
        first.rx.close();
        Conn c(port);  // the connection that finds the receiver gone
        ASSERT_TRUE(c.connected);
    }
    std::optional<Instance> again;
    for (int i = 0; i < 200; ++i) {
        again = claim({port, 100ms});
        if (again && again->listener) break;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->listener) << "the old listener still holds the port";
}

}  // namespace
}  // namespace tarnwick::single
