// A coturn relay on this machine for one test, with one long-term user.
// Ready once it answers a STUN binding request; absent when coturn is not
// installed (scripts/setup installs it). It listens on the machine's first
// address that is not loopback: the agent leaves loopback out of its bases
// when there is another, and a request from such a base to 127.0.0.1 gets no
// answer back.
#pragma once
#include "support/child_process.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace tarnwick::call::test {

inline std::string turnserver_path() {
    for (const char* p : {"/usr/bin/turnserver", "/usr/local/bin/turnserver"}) {
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

// The first IPv4 address of an interface that is up and not loopback;
// loopback when there is none.
inline in_addr local_address() {
    in_addr found{htonl(INADDR_LOOPBACK)};
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return found;
    for (auto* i = all; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        found = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr;
        break;
    }
    ::freeifaddrs(all);
    return found;
}

inline std::string text_of(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

inline int free_udp_port(in_addr address) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr = address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// True once a STUN binding request to the port is answered.
inline bool stun_answers(in_addr address, int port, std::chrono::milliseconds limit) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(port));
    to.sin_addr = address;
    // Binding request, no attributes, the magic cookie and a fixed id.
    const std::array<unsigned char, 20> request{0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xa4, 0x42, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const auto until = std::chrono::steady_clock::now() + limit;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < until) {
        ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLIN, 0};
        // The server may not listen yet, so the request is repeated; each
        // wait ends as soon as an answer comes.
        if (::poll(&p, 1, 100) == 1) {
            std::array<unsigned char, 512> reply{};
            answered = ::recv(fd, reply.data(), reply.size(), 0) >= 20 && reply[0] == 0x01 && reply[1] == 0x01;
        }
    }
    ::close(fd);
    return answered;
}

struct TurnServer {
    in_addr address = local_address();
    std::string ip = text_of(address);
    int port = free_udp_port(address);
    std::unique_ptr<tarnwick::test::ChildProcess> process;

    // Empty when coturn is missing or would not start.
    std::string start() {
        const auto path = turnserver_path();
        if (path.empty()) return "coturn is not installed (scripts/setup installs it)";
        process = std::make_unique<tarnwick::test::ChildProcess>(
            path,
            std::vector<std::string>{"-n", "--no-cli", "--no-tls", "--no-dtls", "--listening-ip=" + ip,
                                     "--relay-ip=" + ip, "--listening-port=" + std::to_string(port),
                                     "--min-port=49160", "--max-port=49200", "--lt-cred-mech", "--user=tw:secret",
                                     "--realm=tarnwick.test", "--allow-loopback-peers", "--log-file=stdout",
                                     "--simple-log", "--no-stdout-log"},
            std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"}});
        if (!process->started()) return "turnserver did not start";
        if (!stun_answers(address, port, std::chrono::seconds(10))) return "turnserver did not answer";
        return {};
    }
    std::vector<IceServer> servers() const {
        return {{{"turn:" + ip + ":" + std::to_string(port) + "?transport=udp"}, "tw", "secret"}};
    }
};

}  // namespace tarnwick::call::test
