// The statistics report: deltas since the previous report, the microphone
// peak in decibels, and totals where the report says so.
#include "call/engine/watch.hpp"

#include <gtest/gtest.h>

namespace tarnwick::call::engine {
namespace {

TEST(WatchReport, PeakInDecibels) {
    struct Case {
        std::uint32_t peak;
        double db;
    };
    for (auto c : {Case{32768, 0.0}, Case{32767, -0.0}, Case{16384, -6.0}, Case{3277, -20.0}, Case{1, -90.3},
                   Case{0, -96.0}}) {
        auto [shared, rx] = make_shared_state();
        shared->stats->mic_peak = c.peak;
        Watch watch;
        AudioSlot slot;
        watch.tick([](std::string_view, nlohmann::json) {}, shared, slot, {});
        EXPECT_DOUBLE_EQ(watch.report(*shared, {}, false)["mic_peak_db"].get<double>(), c.db) << c.peak;
    }
}

TEST(WatchReport, TenthTickReportsDeltasAndTheEndReportsTheRest) {
    auto [shared, rx] = make_shared_state();
    std::vector<nlohmann::json> reports;
    Diag diag = [&](std::string_view event, nlohmann::json data) {
        if (event == "stats") reports.push_back(std::move(data));
    };
    Watch watch;
    shared->stats->sent = 50;
    shared->stats->send_errors = 2;
    shared->stats->underrun_samples = 4800;
    queue_playout(*shared, std::vector<std::int16_t>(960, 1));
    AudioSlot slot;
    for (int i = 0; i < 10; ++i) watch.tick(diag, shared, slot, {{"host", 2}});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["seconds"], 10);
    EXPECT_EQ(reports[0]["final"], false);
    EXPECT_EQ(reports[0]["sent"], 50);
    EXPECT_EQ(reports[0]["underrun_ms"], 100);
    EXPECT_EQ(reports[0]["queue_ms"], 20);
    EXPECT_EQ(reports[0]["remote_candidates"], (nlohmann::json{{"host", 2}}));

    shared->stats->sent = 60;
    const auto last = watch.report(*shared, {{"host", 2}}, true);
    EXPECT_EQ(last["final"], true);
    EXPECT_EQ(last["sent"], 10);
    EXPECT_EQ(last["underrun_ms"], 0);
    EXPECT_EQ(last["send_errors"], 2);  // a total, not a delta
}

}  // namespace
}  // namespace tarnwick::call::engine
