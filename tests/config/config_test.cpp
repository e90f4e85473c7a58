#include "config/config.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "config/identity.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick::config {
namespace {

using test::read_text;
using test::ScopedEnv;
using test::ScratchDir;
using test::write_text;

Config sample() {
    Config c;
    c.base_url = "https://chat.example.org";
    c.last_email = "ana@example.org";
    c.close_to_tray = false;
    c.start_with_system = true;
    c.theme = "midnight";
    c.recent_emoji = {"😀", "👍"};
    c.email_reminder_snoozed_until = 1767225600;
    return c;
}

TEST(ConfigDefaults, AreTheDocumentedValues) {
    Config d = Config::default_config();
    EXPECT_EQ(d.base_url, default_base_url);
    EXPECT_EQ(d.last_email, "");
    EXPECT_TRUE(d.close_to_tray);
    EXPECT_FALSE(d.start_with_system);
    EXPECT_EQ(d.theme, "system");
    EXPECT_EQ(system_theme(), "system");
    EXPECT_TRUE(d.recent_emoji.empty());
    EXPECT_EQ(d.email_reminder_snoozed_until, 0);
}

// Every text that must not yield a record: the caller then takes the defaults.
TEST(ConfigRead, UnusableTextsGiveNothing) {
    const char* cases[] = {
        "",
        "   ",
        "null",
        "{}",
        "[]",
        "\"text\"",
        R"({"base_url":"u"})",
        R"({"last_email":"e"})",
        R"({"base_url":"u","last_email":"e","close_to_tray":"yes"})",
        R"({"base_url":"u","last_email":"e","close_to_tray":null})",
        R"({"base_url":1,"last_email":"e"})",
        R"({"base_url":"u","last_email":null})",
        R"({"base_url":"u","last_email":"e","base_url":"v"})",
        R"({"base_url":"u","last_email":"e","theme":"a","theme":"a"})",
        R"({"base_url":"u","last_email":"e","recent_emoji":"x"})",
        R"({"base_url":"u","last_email":"e","recent_emoji":["x",1]})",
        R"({"base_url":"u","last_email":"e","recent_emoji":null})",
        R"({"base_url":"u","last_email":"e","email_reminder_snoozed_until":1.5})",
        R"({"base_url":"u","last_email":"e","email_reminder_snoozed_until":1e3})",
        R"({"base_url":"u","last_email":"e","email_reminder_snoozed_until":9223372036854775808})",
        R"({"base_url":"u","last_email":"e","email_reminder_snoozed_until":"5"})",
        R"({"base_url":"u","last_email":"e","start_with_system":0})",
        R"({"base_url":"u","last_email":"e"} x)",
        R"({"base_url":"u","last_email":"e"}{})",
        R"({"base_url":"u","last_email":"e",})",
        "{\"base_url\":\"\xff\",\"last_email\":\"e\"}",
    };
    for (const char* text : cases) EXPECT_FALSE(read_config(text).has_value()) << text;
}

TEST(ConfigRead, OnlyRequiredKeysTakeDefaultsForTheRest) {
    auto c = read_config(R"({"base_url":"https://a.example","last_email":"bo"})");
    ASSERT_TRUE(c);
    Config want = Config::default_config();
    want.base_url = "https://a.example";
    want.last_email = "bo";
    EXPECT_EQ(*c, want);
}

TEST(ConfigRead, FullRecordWithExtraKeyAndNegativeTimeAndWhitespace) {
    auto c = read_config(
        " \n{\"base_url\":\"https://chat.example.org\",\"last_email\":\"ana@example.org\","
        "\"close_to_tray\":false,\"start_with_system\":true,\"theme\":\"midnight\","
        "\"recent_emoji\":[\"😀\",\"👍\"],\"email_reminder_snoozed_until\":1767225600,"
        "\"window\":{\"w\":3}}\n\t");
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, sample());
    auto neg = read_config(R"({"base_url":"u","last_email":"e","email_reminder_snoozed_until":-9223372036854775808})");
    ASSERT_TRUE(neg);
    EXPECT_EQ(neg->email_reminder_snoozed_until, INT64_MIN);
    // A theme outside the known names is read as is; start-up maps it.
    auto odd = read_config(R"({"base_url":"u","last_email":"e","theme":"neon"})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->theme, "neon");
}

TEST(ConfigRead, LongEmojiListIsReadWhole) {
    std::string list;
    for (int i = 0; i < 30; ++i) list += std::string(i ? "," : "") + "\"e" + std::to_string(i) + "\"";
    auto c = read_config(R"({"base_url":"u","last_email":"e","recent_emoji":[)" + list + "]}");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->recent_emoji.size(), 30u);
    EXPECT_EQ(c->recent_emoji.back(), "e29");
}

TEST(ConfigWrite, ExactLayout) {
    EXPECT_EQ(write_config(sample()),
              "{\n"
              "  \"base_url\": \"https://chat.example.org\",\n"
              "  \"last_email\": \"ana@example.org\",\n"
              "  \"close_to_tray\": false,\n"
              "  \"start_with_system\": true,\n"
              "  \"theme\": \"midnight\",\n"
              "  \"recent_emoji\": [\n"
              "    \"😀\",\n"
              "    \"👍\"\n"
              "  ],\n"
              "  \"email_reminder_snoozed_until\": 1767225600\n"
              "}");
    Config d = Config::default_config();
    d.base_url = "u";
    d.last_email = "quote\" back\\ nl\n tab\t bell\x07";
    EXPECT_EQ(write_config(d),
              "{\n"
              "  \"base_url\": \"u\",\n"
              "  \"last_email\": \"quote\\\" back\\\\ nl\\n tab\\t bell\\u0007\",\n"
              "  \"close_to_tray\": true,\n"
              "  \"start_with_system\": false,\n"
              "  \"theme\": \"system\",\n"
              "  \"recent_emoji\": [],\n"
              "  \"email_reminder_snoozed_until\": 0\n"
              "}");
}

TEST(ConfigWrite, RoundTrips) {
    Config c = sample();
    c.last_email = "a\"b\\c\n\x01";
    c.email_reminder_snoozed_until = INT64_MAX;
    auto back = read_config(write_config(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
}

struct ConfigFile : ::testing::Test {
    ScratchDir dir;
    ScopedEnv xdg{"XDG_CONFIG_HOME", (dir.path / "deep" / "cfg").string()};
    std::filesystem::path file = dir.path / "deep" / "cfg" / config_folder / "config.json";
};

TEST_F(ConfigFile, PathFollowsXdgThenHome) {
    EXPECT_EQ(config_path(), file);
    {
        ScopedEnv relative("XDG_CONFIG_HOME", "relative/cfg");
        ScopedEnv home("HOME", dir.path.string());
        EXPECT_EQ(config_path(), dir.path / ".config" / config_folder / "config.json");
    }
    ScopedEnv no_xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv no_home("HOME", std::nullopt);
    EXPECT_FALSE(config_path());
    EXPECT_EQ(Config::load(), Config::default_config());
    sample().save();  // nothing to write to, and no crash
}

TEST_F(ConfigFile, NoFileGivesDefaults) { EXPECT_EQ(Config::load(), Config::default_config()); }

TEST_F(ConfigFile, SaveCreatesFoldersAndLoadReadsItBack) {
    sample().save();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(read_text(file), write_config(sample()));
    EXPECT_EQ(Config::load(), sample());
    // Nothing is left next to the file.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(ConfigFile, ExtraKeyIsDroppedAtNextSave) {
    write_text(file, R"({"base_url":"u","last_email":"e","extra":[1,2]})");
    Config c = Config::load();
    EXPECT_EQ(c.base_url, "u");
    c.save();
    EXPECT_EQ(read_text(file).find("extra"), std::string::npos);
}

TEST_F(ConfigFile, BrokenFileGivesWholeDefaults) {
    write_text(file, R"({"base_url":"https://mine.example","last_email":"e","close_to_tray":"no"})");
    EXPECT_EQ(Config::load(), Config::default_config());
    write_text(file, "{\"base_url\":\"u\",\"last_email\":\"\xc3\x28\"}");
    EXPECT_EQ(Config::load(), Config::default_config());
}

TEST_F(ConfigFile, UnreadablePathGivesDefaults) {
    std::filesystem::create_directories(file);  // a folder where the file should be
    EXPECT_EQ(Config::load(), Config::default_config());
    EXPECT_TRUE(save_to(sample(), file).has_value());
}

// The write of the new contents breaks off (file size limit): the old file
// must still hold the old settings, and no temporary file may be left.
TEST_F(ConfigFile, InterruptedWriteKeepsOldFile) {
    Config old = sample();
    old.save();
    const std::string before = read_text(file);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        Config big = Config::default_config();
        big.last_email = std::string(4096, 'x');
        auto failure = save_to(big, file);
        ::_exit(failure ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-off write was reported as success";
    EXPECT_EQ(read_text(file), before);
    EXPECT_EQ(Config::load(), old);
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// Dotfile setups keep "config.json" as a link into a folder of their own:
// saving writes through the link, still by a rename, and the link stays.
TEST_F(ConfigFile, ALinkedFileStaysALinkAndItsTargetIsWritten) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        bool relative;
        bool through_second_link;
        bool target_exists;
    };
    for (const Case& c : {Case{"absolute link", false, false, true}, Case{"relative link", true, false, true},
                          Case{"link to a link", false, true, true}, Case{"link to a file not made yet", true, false, false}}) {
        SCOPED_TRACE(c.what);
        const fs::path dots = dir.path / "dotfiles" / c.what;
        fs::create_directories(dots);
        fs::create_directories(file.parent_path());
        fs::remove(file);
        const fs::path target = dots / "tarnwick.json";
        if (c.target_exists) write_text(target, R"({"base_url":"u","last_email":"e"})");
        fs::path first_hop = target;
        if (c.through_second_link) {
            first_hop = dots / "hop.json";
            fs::create_symlink(target, first_hop);
        }
        fs::create_symlink(c.relative ? fs::relative(first_hop, file.parent_path()) : first_hop, file);

        sample().save();
        EXPECT_TRUE(fs::is_symlink(file)) << "the link was replaced by a plain file";
        EXPECT_EQ(read_text(target), write_config(sample()));
        EXPECT_EQ(Config::load(), sample());
        int beside = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator(dots)) ++beside;
        EXPECT_EQ(beside, c.through_second_link ? 2 : 1) << "a temporary file was left by the target";
    }
}

// A file its owner made read-only is not replaced, plainly or through a link.
TEST_F(ConfigFile, AReadOnlyFileIsNotOverwritten) {
    namespace fs = std::filesystem;
    const std::string kept = R"({"base_url":"https://mine.example","last_email":"e"})";
    const fs::path target = dir.path / "dotfiles" / "locked.json";
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "through a link" : "the file itself");
        fs::create_directories(file.parent_path());
        fs::remove(file);
        const fs::path written = linked ? target : file;
        fs::create_directories(written.parent_path());
        write_text(written, kept);
        if (linked) fs::create_symlink(target, file);
        fs::permissions(written, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

        auto failure = save_to(sample(), file);
        ASSERT_TRUE(failure.has_value()) << "the write of a read-only file was reported as done";
        EXPECT_NE(failure->find("read-only"), std::string::npos) << *failure;
        EXPECT_EQ(read_text(written), kept);
        EXPECT_EQ(fs::is_symlink(file), linked);
        EXPECT_EQ(fs::status(written).permissions() & fs::perms::owner_write, fs::perms::none);
        fs::permissions(written, fs::perms::owner_write, fs::perm_options::add);
    }
}

}  // namespace
}  // namespace tarnwick::config
