/*
 * Follows an autostart entry from its text to its effect. Plain tests pin the quoted Exec argument
 * and the whole entry text, then the Launch fixture hands such an entry to GIO and compares the
 * path the started script reports with the path that was asked for. The AutostartFiles fixture
 * moves the config and home folders into a scratch directory, so that enabling, querying and
 * removing work on real files there. Both fixtures steer the code through environment variables,
 * which must be in place before the calls under test.
 */
#include "platform/autostart.hpp"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/folders.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick::platform::autostart {
namespace {

constexpr const char* id = "org.example.TarnwickTest";

TEST(AutostartExec, QuotingTable) {
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/bin/tarnwick", R"("/usr/bin/tarnwick")"},
        {"/opt/My Apps/tarnwick", R"("/opt/My Apps/tarnwick")"},
        {"/opt/100%/t %u", R"("/opt/100%%/t %%u")"},
        {R"(/a"b)", R"("/a\\"b")"},
        {"/a$HOME`x`", R"("/a\\$HOME\\`x\\`")"},
        {R"(/back\slash)", R"("/back\\\\slash")"},
        {"/new\nline\ttab", R"("/new\nline\ttab")"},
    };
    for (const auto& c : cases) EXPECT_EQ(exec_argument(c.path), c.exec) << c.path;
}

TEST(AutostartExec, EntryText) {
    EXPECT_EQ(desktop_entry("Tarnwick", "/opt/tarn wick/bin"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Tarnwick\n"
              "Exec=\"/opt/tarn wick/bin\"\n"
              "Terminal=false\n");
}

// A real launcher (GIO, as desktop sessions use) reads the entry back and
// runs the program at an awkward path; the program reports its own path.
struct Launch : ::testing::Test {
    // Members are initialised in the order they are declared, so dir has to stay ahead of marker,
    // and marker ahead of marker_env.
    test::ScratchDir dir;
    // No socket exists at this address, so GIO can't reach a session bus during the launch.
    test::ScopedEnv no_bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarnwick-test-bus"};
    std::filesystem::path marker = dir.path / "ran";
    test::ScopedEnv marker_env{"TARNWICK_TEST_MARKER", marker.string()};

    void make_program(const std::filesystem::path& program) {
        std::filesystem::create_directories(program.parent_path());
        // The script writes $0 with no newline after it, so the marker can be compared with the
        // path exactly. Passing the path as an argument to '%s' keeps percent signs in it literal.
        test::write_text(program, "#!/bin/sh\nprintf '%s' \"$0\" > \"$TARNWICK_TEST_MARKER\"\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    // The path the launched program saw as its own; empty when none ran.
    std::string launch(const std::filesystem::path& program) {
        auto entry = dir.path / "t.desktop";
        test::write_text(entry, desktop_entry("T", program.string()));
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
        if (!info) {
            ADD_FAILURE() << "the launcher refused the entry";
            return "";
        }
        GError* error = nullptr;
        gboolean ok = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
        g_object_unref(info);
        if (!ok) {
            ADD_FAILURE() << (error ? error->message : "launch failed");
            if (error) g_error_free(error);
            return "";
        }
        // The launch returns without waiting for the program, so this polls for up to 500 x 10 ms,
        // about five seconds. It waits for text and not just for the file, because the shell
        // creates the marker empty before printf fills it.
        for (int i = 0; i < 500 && test::read_text(marker).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return test::read_text(marker);
    }
};

TEST_F(Launch, RunsTheProgramAtAnAwkwardPath) {
    auto program = dir.path / "My Apps" / "\"odd\" $HOME `x` back\\slash it's" / "tarn wick";
    make_program(program);
    EXPECT_EQ(launch(program), program.string());
}

// GIO checks that the program exists before it expands "%%", so a decoy at
// the unexpanded path lets the entry load; the launch itself must then run
// the real path with a single "%".
TEST_F(Launch, PercentIsALiteralPercent) {
    auto program = dir.path / "100% sure" / "t %u";
    make_program(program);
    // The decoy is the same script, so if it were the one to run it would report its doubled
    // percent signs and the comparison would fail.
    make_program(dir.path / "100%% sure" / "t %%u");
    EXPECT_EQ(launch(program), program.string());
}

// Config and home get different folders, so a path shows which variable it came from.
struct AutostartFiles : ::testing::Test {
    test::ScratchDir dir;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", (dir.path / "cfg").string()};
    test::ScopedEnv home{"HOME", (dir.path / "home").string()};
    std::filesystem::path entry = dir.path / "cfg" / "autostart" / (std::string(id) + ".desktop");
};

TEST_F(AutostartFiles, EnableQueryDisable) {
    EXPECT_EQ(entry_path(id), entry);
    EXPECT_FALSE(enabled(id));
    // The result is the state afterwards and not success: a removal that worked also gives false.
    EXPECT_FALSE(set(id, "Tarnwick", false));  // nothing to remove
    EXPECT_TRUE(set(id, "Tarnwick", true));    // folder created on the way
    EXPECT_TRUE(enabled(id));
    EXPECT_EQ(test::read_text(entry), desktop_entry("Tarnwick", executable_path()->string()));
    EXPECT_FALSE(set(id, "Tarnwick", false));
    EXPECT_FALSE(std::filesystem::exists(entry));
}

// Comparing the whole text shows that no old line survives. A kept Hidden=true would make a
// desktop session ignore the entry even though it had just been enabled.
TEST_F(AutostartFiles, StaleEntryIsReplacedWhole) {
    test::write_text(entry, "[Desktop Entry]\nExec=/old/place/tarnwick --flag\nHidden=true\nX-Old=1\n");
    EXPECT_TRUE(set(id, "Tarnwick", true));
    EXPECT_EQ(test::read_text(entry), desktop_entry("Tarnwick", executable_path()->string()));
}

TEST_F(AutostartFiles, SymlinkCountsByItsTarget) {
    std::filesystem::create_directories(entry.parent_path());
    std::filesystem::create_symlink(dir.path / "missing", entry);
    EXPECT_FALSE(enabled(id));
    // The target's text is no desktop entry, yet it counts as enabled: the query goes by existence
    // and not by content.
    test::write_text(dir.path / "missing", "x");
    EXPECT_TRUE(enabled(id));
}

TEST_F(AutostartFiles, UncreatableFolderGivesFalse) {
    // A file where the autostart folder should be.
    test::write_text(dir.path / "cfg" / "autostart", "not a folder");
    // The entry's parent is a regular file, so neither call can get through to the entry; both
    // must answer false and not throw.
    EXPECT_FALSE(set(id, "Tarnwick", true));
    EXPECT_FALSE(enabled(id));
}

TEST_F(AutostartFiles, HomeFallbackAndNoFolders) {
    {
        test::ScopedEnv no_xdg("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(entry_path(id), dir.path / "home" / ".config" / "autostart" / (std::string(id) + ".desktop"));
    }
    test::ScopedEnv no_xdg("XDG_CONFIG_HOME", std::nullopt);
    test::ScopedEnv no_home("HOME", std::nullopt);
    EXPECT_FALSE(entry_path(id));
    EXPECT_FALSE(set(id, "Tarnwick", true));
    EXPECT_FALSE(set(id, "Tarnwick", false));
    EXPECT_FALSE(enabled(id));
    // The fixture names this folder but doesn't create it, so its absence shows that working out
    // the fallback path above made no folders.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "home"));
}

}  // namespace
}  // namespace tarnwick::platform::autostart
