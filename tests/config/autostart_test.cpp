#include "config/autostart.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/identity.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick::config {
namespace {

TEST(Autostart, FollowsTheAutostartEntry) {
    test::ScratchDir dir;
    test::ScopedEnv xdg("XDG_CONFIG_HOME", dir.path.string());
    auto entry = dir.path / "autostart" / (std::string(config::application_id) + ".desktop");
    EXPECT_FALSE(autostart_enabled());
    EXPECT_TRUE(set_autostart(true));
    EXPECT_TRUE(std::filesystem::exists(entry));
    EXPECT_TRUE(autostart_enabled());
    EXPECT_FALSE(set_autostart(false));
    EXPECT_FALSE(std::filesystem::exists(entry));
}

}  // namespace
}  // namespace tarnwick::config
