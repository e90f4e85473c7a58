// The settings record and its file "config.json". Loading never fails (any
// fault gives the default record); saving never fails towards the caller.
// Main thread only. The session token never lives here (see token_store.hpp).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::config {

struct Config {
    // Declared order is the order of the keys in the file.
    std::string base_url;
    std::string last_email;
    bool close_to_tray = true;
    bool start_with_system = false;
    std::string theme = "system";
    std::vector<std::string> recent_emoji;
    std::int64_t email_reminder_snoozed_until = 0;

    // The record a missing or unusable file yields. (`default` is a keyword.)
    static Config default_config();
    // Reads config_path(); the defaults on any fault. Logs nothing.
    static Config load();
    // Writes the whole record to config_path(), creating its folders. The old
    // file is replaced only once the new one is completely on disk.
    void save() const;

    bool operator==(const Config&) const = default;
};

// Full path of "config.json"; nothing when there is no home folder.
std::optional<std::filesystem::path> config_path();

// The theme a file without `theme` gets: "system".
std::string system_theme();

// The file's text for a record: indented JSON, keys in declared order, no
// trailing line feed.
std::string write_config(const Config& config);

// A record from the file's text; nothing when the text is unusable (not one
// object, a required key missing, a key twice, a wrong type, trailing bytes).
std::optional<Config> read_config(std::string_view text);

// The same as load()/save() for an explicit path.
Config load_from(const std::filesystem::path& path);
// The failure reason, for tests; save() ignores it.
std::optional<std::string> save_to(const Config& config, const std::filesystem::path& path);

}  // namespace tarnwick::config
