// The GL driver's shader cache where the cache folder can't be written: a
// full disk (the driver dies of SIGBUS in its mapped index there) and a
// read-only one switch it off, with the reason; a fine folder keeps it.
#include "platform/gl_cache.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/scratch_dir.hpp"
#include "support/small_disk.hpp"

namespace tarnwick::platform {
namespace {

using test::ScopedEnv;
using test::SmallDisk;

struct GlCache : ::testing::Test {
    test::ScratchDir dir;
    ScopedEnv off{"MESA_SHADER_CACHE_DISABLE", std::nullopt};
    ScopedEnv own{"MESA_SHADER_CACHE_DIR", std::nullopt};
    ScopedEnv legacy{"MESA_GLSL_CACHE_DIR", std::nullopt};
    ScopedEnv legacy_off{"MESA_GLSL_CACHE_DISABLE", std::nullopt};

    static bool switched_off() {
        const char* v = std::getenv("MESA_SHADER_CACHE_DISABLE");
        return v && std::string(v) == "true";
    }
};

TEST_F(GlCache, AWritableCacheFolderKeepsTheCache) {
    ScopedEnv cache("XDG_CACHE_HOME", (dir.path / "cache").string());
    EXPECT_EQ(switch_off_gl_cache_if_unwritable(), std::nullopt);
    EXPECT_FALSE(switched_off());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "cache" / "mesa_shader_cache"));
}

TEST_F(GlCache, AFullOrReadOnlyDiskSwitchesItOffAndSaysWhy) {
    struct Case {
        const char* what;
        SmallDisk::Kind kind;
        bool through_own_folder;  // the driver's own variable names the folder
    };
    for (const Case& c : {Case{"full", SmallDisk::Kind::full, false}, Case{"read-only", SmallDisk::Kind::read_only, false},
                          Case{"full, own folder", SmallDisk::Kind::full, true}}) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(dir.path / c.what, c.kind);
        if (!disk.mounted() && (c.kind == SmallDisk::Kind::full || ::geteuid() == 0))
            GTEST_SKIP() << "no small disk for this test: " << disk.error();
        ScopedEnv cache("XDG_CACHE_HOME", (c.through_own_folder ? dir.path : disk.path()).string());
        ScopedEnv own_dir("MESA_SHADER_CACHE_DIR", c.through_own_folder ? std::optional(disk.path().string()) : std::nullopt);
        ScopedEnv reset("MESA_SHADER_CACHE_DISABLE", std::nullopt);
        auto why = switch_off_gl_cache_if_unwritable();
        ASSERT_TRUE(why) << "the cache stayed on over a disk that can't be written";
        EXPECT_NE(why->find((disk.path() / "mesa_shader_cache").string()), std::string::npos) << *why;
        EXPECT_TRUE(switched_off());
        // Once off, nothing more is said.
        EXPECT_EQ(switch_off_gl_cache_if_unwritable(), std::nullopt);
    }
}

}  // namespace
}  // namespace tarnwick::platform
