#include "base/log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarnwick::log {
namespace {

using L = spdlog::level::level_enum;

struct Case {
    const char* filter;
    const char* target;
    L expected;
};

TEST(LogFilter, LevelForTargetTable) {
    const Case cases[] = {
        {"", "tarnwick_core::net", L::info},
        {"info", "tarnwick_core", L::info},
        {"debug", "tarnwick_core::call", L::debug},
        {"warn", "tarnwick_core::net", L::warn},
        {"error", "tarnwick_core::net", L::err},
        {"info,tarnwick_core::net=debug", "tarnwick_core::net", L::debug},
        {"info,tarnwick_core::net=debug", "tarnwick_core::net::live", L::debug},
        {"info,tarnwick_core::net=debug", "tarnwick_core::netx", L::info},
        {"info,tarnwick_core::net=debug", "tarnwick_core::app", L::info},
        {"tarnwick_core=warn,tarnwick_core::call=debug", "tarnwick_core::call", L::debug},
        {"tarnwick_core=warn,tarnwick_core::call=debug", "tarnwick_core::app", L::warn},
        {"tarnwick_core::call=debug", "tarnwick_core::net", L::info},
        {" debug , tarnwick_core::net = error ", "tarnwick_core::net", L::err},
    };
    for (const auto& c : cases) {
        auto f = parse_filter(c.filter);
        ASSERT_TRUE(f.has_value()) << c.filter;
        EXPECT_EQ(f->level_for(c.target), c.expected) << c.filter << " for " << c.target;
    }
}

TEST(LogFilter, MalformedFiltersAreRefused) {
    for (const char* bad : {"loud", "info,", ",info", "net=loud", "=debug", "info,,debug", "info,debug",
                            "a b=info", "tarnwick_core::net=", "debug=info=warn"}) {
        EXPECT_FALSE(parse_filter(bad).has_value()) << bad;
    }
}

TEST(LogFilter, StylesAndEnvironmentFallback) {
    EXPECT_EQ(parse_style(""), Style::plain);
    EXPECT_EQ(parse_style("json"), Style::json);
    EXPECT_EQ(parse_style("compact"), Style::compact);
    EXPECT_FALSE(parse_style("fancy").has_value());

    setenv("TARNWICK_LOG", "nonsense!", 1);
    init();
    EXPECT_EQ(get("filtertest")->level(), L::info);
    setenv("TARNWICK_LOG", "tarnwick_core::filtertest=debug", 1);
    init();
    EXPECT_EQ(get("filtertest")->level(), L::debug);
    EXPECT_EQ(get("other")->level(), L::info);
    unsetenv("TARNWICK_LOG");
    init();
    EXPECT_EQ(get("filtertest")->level(), L::info);
}

}  // namespace
}  // namespace tarnwick::log
