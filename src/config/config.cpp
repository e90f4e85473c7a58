// Reading and writing "config.json". The reader is strict: one bad member
// voids the whole file, so a half-understood file never mixes with defaults.
#include "config/config.hpp"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>
#include <system_error>

#include "config/identity.hpp"
#include "platform/files.hpp"
#include "platform/folders.hpp"

namespace tarnwick::config {

namespace {

using json = nlohmann::json;
using ordered = nlohmann::ordered_json;

// A parse that also refuses a key given twice in any object (the plain
// parser would keep the last one).
std::optional<json> parse_strict(std::string_view text) {
    // One set of names for each object still open, the innermost last. A key already in the
    // innermost set is a duplicate, while the same key in two different objects is fine:
    // {"a":{"b":1},"b":2} passes, {"a":1,"a":2} does not.
    std::vector<std::set<std::string>> keys;
    bool duplicate = false;
    json::parser_callback_t cb = [&](int, json::parse_event_t ev, json& parsed) {
        switch (ev) {
            case json::parse_event_t::object_start:
                keys.emplace_back();
                break;
            case json::parse_event_t::object_end:
                if (!keys.empty()) keys.pop_back();
                break;
            case json::parse_event_t::key:
                if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second) duplicate = true;
                break;
            default:
                break;
        }
        // Returning true keeps every value, so a duplicate does not stop the parse; the flag is
        // looked at once it is over.
        return true;
    };
    // With exceptions off, a syntax error comes back as a discarded value, which becomes nothing
    // below.
    json j = json::parse(text.begin(), text.end(), cb, /*allow_exceptions=*/false);
    if (j.is_discarded() || duplicate) return std::nullopt;
    return j;
}

bool take_text(const json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}
bool take_bool(const json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}
// The parser stores a non-negative integer as unsigned and a negative one as signed, so both types
// are accepted. The unsigned one is range-checked before the cast: 9223372036854775807 passes,
// 9223372036854775808 is refused instead of turning negative.
bool take_i64(const json& v, std::int64_t& out) {
    if (v.type() == json::value_t::number_integer) {
        out = v.get<std::int64_t>();
        return true;
    }
    if (v.type() == json::value_t::number_unsigned) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    return false;  // fractions, exponents, anything else
}
bool take_texts(const json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return false;
    // Filled apart from out, so a list such as ["a", 1] fails without leaving out half changed.
    std::vector<std::string> list;
    for (const auto& e : v) {
        if (!e.is_string()) return false;
        list.push_back(e.get<std::string>());
    }
    out = std::move(list);
    return true;
}

}  // namespace

Config Config::default_config() {
    Config c;
    c.base_url = std::string(default_base_url);
    return c;
}

std::string system_theme() { return "system"; }

std::optional<std::filesystem::path> config_path() {
    auto dir = platform::app_config_dir(config_folder);
    if (!dir) return std::nullopt;
    return *dir / "config.json";
}

std::string write_config(const Config& c) {
    // The ordered type keeps keys as inserted, so these lines fix their order in the file; plain
    // json would sort them by name. A new member needs a line here and a branch in read_config, or
    // it is lost between runs.
    ordered j;
    j["base_url"] = c.base_url;
    j["last_email"] = c.last_email;
    j["close_to_tray"] = c.close_to_tray;
    j["start_with_system"] = c.start_with_system;
    j["theme"] = c.theme;
    // Set to an array first, so that an empty list is written as [] and not as null, which
    // take_texts would refuse, voiding the whole file on the next load.
    j["recent_emoji"] = ordered::array();
    for (const auto& e : c.recent_emoji) j["recent_emoji"].push_back(e);
    j["email_reminder_snoozed_until"] = c.email_reminder_snoozed_until;
    // Invalid UTF-8 in a text can only come from a bug elsewhere; it must not
    // stop the settings from being written.
    return j.dump(2, ' ', /*ensure_ascii=*/false, ordered::error_handler_t::replace);
}

std::optional<Config> read_config(std::string_view text) {
    auto parsed = parse_strict(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const json& j = *parsed;
    // Presence is what counts here: an empty last_email, as in the default record, reads back
    // fine.
    if (!j.contains("base_url") || !j.contains("last_email")) return std::nullopt;

    Config c = Config::default_config();
    c.theme = system_theme();
    // Members absent from the file keep their defaults, but a present one must have the right
    // type: "close_to_tray": 1 makes ok false and ends the read at once, and so does null.
    bool ok = true;
    for (const auto& [key, value] : j.items()) {
        if (key == "base_url") ok = take_text(value, c.base_url);
        else if (key == "last_email") ok = take_text(value, c.last_email);
        else if (key == "close_to_tray") ok = take_bool(value, c.close_to_tray);
        else if (key == "start_with_system") ok = take_bool(value, c.start_with_system);
        else if (key == "theme") ok = take_text(value, c.theme);
        else if (key == "recent_emoji") ok = take_texts(value, c.recent_emoji);
        else if (key == "email_reminder_snoozed_until") ok = take_i64(value, c.email_reminder_snoozed_until);
        // Unknown keys are skipped; the next save drops them.
        if (!ok) return std::nullopt;
    }
    return c;
}

Config load_from(const std::filesystem::path& path) {
    auto text = platform::read_file(path);
    if (!text) return Config::default_config();
    return read_config(*text).value_or(Config::default_config());
}

std::optional<std::string> save_to(const Config& config, const std::filesystem::path& path) {
    // Passed so that create_directories reports through it instead of throwing. It is not looked
    // at; the caller gets the result of the write itself.
    std::error_code ec;
    // A failure here is not final: the folder may exist after all.
    std::filesystem::create_directories(path.parent_path(), ec);
    return platform::write_file_atomically(path, write_config(config));
}

Config Config::load() {
    auto path = config_path();
    if (!path) return default_config();
    return load_from(*path);
}

void Config::save() const {
    auto path = config_path();
    if (!path) return;
    (void)save_to(*this, *path);
}

}  // namespace tarnwick::config
