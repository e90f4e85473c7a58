// A network namespace of its own for a benchmark, with one address on a link
// of its own (the ICE agent leaves loopback out) and an nftables chain on its
// output where rules break the media path. Needs root.
#pragma once
#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tarnwick::bench {

inline bool sh(const std::string& command) { return std::system(command.c_str()) == 0; }

// A fresh network for this thread and every thread and process it starts
// from now on; the empty text when it could be made.
inline std::string own_network() {
    if (unshare(CLONE_NEWNET) != 0) return std::string("unshare: ") + std::strerror(errno);
    if (!sh("ip link set lo up && ip link add tw0 type veth peer name tw1 && ip addr add 10.78.0.1/24 dev tw0 && "
            "ip link set tw0 up && ip link set tw1 up"))
        return "the network could not be set up";
    if (!sh("nft add table inet tw && nft add chain inet tw out '{ type filter hook output priority 0; }'"))
        return "nftables (nft) is missing or not allowed";
    return "";
}

inline void rule(const std::string& r) { sh("nft add rule inet tw out meta l4proto udp " + r); }
inline void no_rules() { sh("nft flush chain inet tw out"); }

// Matches RTP and RTCP (version 2 in the first two bits), not STUN: the path
// stays up while the media on it is lost.
inline constexpr const char* media_only = "@th,64,2 2";

}  // namespace tarnwick::bench
