// ICE on the wire: the service's server list as webrtcbin takes it, candidate
// type words, the ufrags and mids of a description, and which remote
// candidates are added.
#include "call/engine/candidates.hpp"
#include "call/engine/stack_servers.hpp"

#include <gtest/gtest.h>

namespace tarnwick::call::engine {
namespace {

TEST(StackServers, MapsW3cUrlsToTheStacksForms) {
    const std::vector<IceServer> servers{
        {{"stun:stun.example.org:3478", "stun:second.example.org"}, "", ""},
        {{"turn:turn.example.org:3478?transport=tcp", "turns:turn.example.org:5349"}, "u@x", "p:w/d"},
        {{"turn:127.0.0.1:3478"}, "", ""},
        {{"http://nope", "stun:"}, "", ""},
    };
    const auto got = stack_servers(servers);
    EXPECT_EQ(got.stun, "stun://stun.example.org:3478");
    EXPECT_EQ(got.turn, (std::vector<std::string>{"turn://u%40x:p%3Aw%2Fd@turn.example.org:3478?transport=tcp",
                                                  "turns://u%40x:p%3Aw%2Fd@turn.example.org:5349",
                                                  "turn://127.0.0.1:3478"}));
    EXPECT_EQ(got.relay_protocol, "tcp");
    EXPECT_FALSE(stack_servers({}).stun);
}

TEST(StackServers, RelayProtocolComesFromTheFirstTurnUrl) {
    struct Case {
        const char* url;
        const char* protocol;
    };
    for (auto c : {Case{"turn:h:1", "udp"}, Case{"turn:h:1?transport=udp", "udp"}, Case{"turn:h:1?transport=tcp", "tcp"},
                   Case{"turns:h:1?transport=tcp", "tls"}}) {
        EXPECT_EQ(stack_servers({{{c.url}, "u", "p"}}).relay_protocol, c.protocol) << c.url;
    }
}

TEST(CandidateType, IsTheWordAfterTyp) {
    EXPECT_EQ(candidate_type("candidate:1 1 UDP 2015363327 10.0.0.1 46095 typ host"), "host");
    EXPECT_EQ(candidate_type("candidate:2 1 UDP 1 10.0.0.1 1 typ relay raddr 1.2.3.4 rport 5"), "relay");
    EXPECT_EQ(candidate_type("candidate:1 1 UDP 1 10.0.0.1 46095"), "?");
    EXPECT_EQ(candidate_type("candidate:1 typ"), "?");
    EXPECT_EQ(candidate_type("candidate:1 type host"), "?");
}

constexpr const char* sdp =
    "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=ice-ufrag:SESSION\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:audio0\r\na=ice-ufrag:AUDIO\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:audio1\r\n";

TEST(MediaIce, ReadsEachSectionsMidAndUfragFallingBackToTheSessions) {
    const auto media = media_ice(sdp);
    ASSERT_EQ(media.size(), 2u);
    EXPECT_EQ(media[0].mid, "audio0");
    EXPECT_EQ(media[0].ufrag, "AUDIO");
    EXPECT_EQ(media[1].mid, "audio1");
    EXPECT_EQ(media[1].ufrag, "SESSION");
}

TEST(RemoteCandidates, AreMatchedToTheirSectionAndCurrentUfrag) {
    const auto remote = media_ice(sdp);
    const std::string line = "candidate:1 1 UDP 1 10.0.0.1 9 typ host";
    struct Case {
        const char* name;
        nlohmann::json value;
        std::optional<unsigned> mline;  // nothing: not added
    };
    const std::vector<Case> cases{
        {"by index", {{"candidate", line}, {"sdpMLineIndex", 1}}, 1},
        {"by mid", {{"candidate", line}, {"sdpMid", "audio1"}}, 1},
        {"current ufrag", {{"candidate", line}, {"sdpMLineIndex", 0}, {"usernameFragment", "AUDIO"}}, 0},
        {"empty ufrag is no ufrag", {{"candidate", line}, {"sdpMLineIndex", 0}, {"usernameFragment", ""}}, 0},
        {"stale ufrag", {{"candidate", line}, {"sdpMLineIndex", 0}, {"usernameFragment", "OLD"}}, std::nullopt},
        {"no section named", {{"candidate", line}}, std::nullopt},
        {"section out of range", {{"candidate", line}, {"sdpMLineIndex", 2}}, std::nullopt},
        {"end of candidates", {{"candidate", ""}, {"sdpMLineIndex", 0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto init = read_candidate(c.value);
        ASSERT_TRUE(init);
        auto mline = candidate_mline(*init, remote);
        EXPECT_EQ(mline ? std::optional<unsigned>(*mline) : std::nullopt, c.mline);
    }
    for (const nlohmann::json& bad : {nlohmann::json(3), nlohmann::json{{"sdpMLineIndex", 0}},
                                      nlohmann::json{{"candidate", line}, {"sdpMLineIndex", -1}},
                                      nlohmann::json{{"candidate", line}, {"sdpMid", 4}}}) {
        EXPECT_FALSE(read_candidate(bad)) << bad;
    }
}

}  // namespace
}  // namespace tarnwick::call::engine
