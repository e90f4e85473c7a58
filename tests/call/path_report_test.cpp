// The path report from the stack's statistics. The fixture is the shape
// GStreamer 1.22 reports: no nominated flag, the pair named by its
// transport, and the local candidate's entry typed as a remote one (and the
// other way round).
#include "call/engine/path_report.hpp"

#include <gtest/gtest.h>

namespace tarnwick::call::engine {
namespace {

// Feeds hand-written statistics to `chosen_path` and compares the whole report it gives. The first
// test uses this fixture as it is, and the second alters a new copy for each case. Pair t0 is the
// selected one and leads to two candidates that exist, while pair t1 names candidates with no
// entry, so pointing the transport at t1 is how a case gets a path with its ends missing.
nlohmann::json stats_1_22() {
    return nlohmann::json::parse(R"({
      "ice-candidate-local_1_10.0.0.1_40626": {"address": "10.0.0.1", "candidate-type": "relay", "port": 40626,
        "protocol": "udp", "type": "remote-candidate", "url": ""},
      "ice-candidate-remote_1_fe80::1_36910": {"address": "fe80::1", "candidate-type": "srflx", "port": 36910,
        "protocol": "udp", "type": "local-candidate", "url": ""},
      "ice-candidate-pair_t0": {"local-candidate-id": "ice-candidate-local_1_10.0.0.1_40626",
        "remote-candidate-id": "ice-candidate-remote_1_fe80::1_36910", "type": "candidate-pair"},
      "ice-candidate-pair_t1": {"local-candidate-id": "x", "remote-candidate-id": "y", "type": "candidate-pair"},
      "remote-inbound-rtp_1": {"round-trip-time": 0.0126, "type": "remote-inbound-rtp"},
      "transport-stats_0": {"selected-candidate-pair-id": "ice-candidate-pair_t0", "type": "transport"}
    })");
}

TEST(PathReport, FollowsTheTransportsSelectedPairWhateverTheEntriesCallThemselves) {
    EXPECT_EQ(chosen_path(stats_1_22(), "tcp"), nlohmann::json::parse(R"({
      "local": {"type": "relay", "network": "udp4", "relay_protocol": "tcp"},
      "remote": {"type": "srflx", "network": "udp6", "relay_protocol": ""},
      "rtt_ms": 13.0})"));
}

TEST(PathReport, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        nlohmann::json want;
    };
    const std::vector<Case> cases{
        {"no pair selected", [](auto& s) { s.erase("transport-stats_0"); }, {{"pair", nullptr}}},
        {"selected pair is unknown",
         [](auto& s) { s["transport-stats_0"]["selected-candidate-pair-id"] = "gone"; },
         {{"pair", nullptr}}},
        {"candidate entries missing",
         [](auto& s) { s["transport-stats_0"]["selected-candidate-pair-id"] = "ice-candidate-pair_t1"; },
         {{"local", nullptr}, {"remote", nullptr}, {"rtt_ms", 13.0}}},
        {"no round trip yet",
         [](auto& s) {
             // Removes the only round-trip time in the fixture, so the report must hold null and
             // not zero.
             s.erase("remote-inbound-rtp_1");
             s["transport-stats_0"]["selected-candidate-pair-id"] = "ice-candidate-pair_t1";
         },
         {{"local", nullptr}, {"remote", nullptr}, {"rtt_ms", nullptr}}},
        {"a relayed candidate whose relay protocol the stack calls none",
         [](auto& s) { s["ice-candidate-local_1_10.0.0.1_40626"]["relay-protocol"] = "none"; },
         {{"local", {{"type", "relay"}, {"network", "udp4"}, {"relay_protocol", "udp"}}},
          {"remote", {{"type", "srflx"}, {"network", "udp6"}, {"relay_protocol", ""}}},
          {"rtt_ms", 13.0}}},
        {"a nominated pair on a stack that reports the flag",
         [](auto& s) {
             s.erase("transport-stats_0");
             s["ice-candidate-pair_t1"]["nominated"] = true;
             // The fixture's 0.0126 s is still present and would give 13.0, so the expected 1.0
             // shows that the pair's own time is preferred. It also shows the rounding: 0.0005 s
             // is 0.5 ms, which goes up to 1.
             s["ice-candidate-pair_t1"]["current-round-trip-time"] = 0.0005;
         },
         {{"local", nullptr}, {"remote", nullptr}, {"rtt_ms", 1.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed anew each time, because a case erases or overwrites entries.
        auto stats = stats_1_22();
        c.change(stats);
        // "udp" is what the case with a relay protocol of "none" expects to see in its place.
        EXPECT_EQ(chosen_path(stats, "udp"), c.want);
    }
    // Statistics with no entries at all give the same report as having no selected pair.
    EXPECT_EQ(chosen_path(nlohmann::json::object(), "udp"), (nlohmann::json{{"pair", nullptr}}));
}

}  // namespace
}  // namespace tarnwick::call::engine
