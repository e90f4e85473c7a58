// Logging: one spdlog logger per module target ("tarnwick_core::net"), the
// level filter from TARNWICK_LOG (default "info"), the style from
// TARNWICK_LOG_STYLE ("plain", "compact" or "json"; default plain).
#pragma once
#include <spdlog/spdlog.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::log {

// A parsed filter: a default level and per-target levels. A target entry
// covers its own target and every target below it ("a::b" covers "a::b::c").
struct Filter {
    spdlog::level::level_enum default_level = spdlog::level::info;
    struct Entry {
        std::string target;
        spdlog::level::level_enum level;
    };
    std::vector<Entry> entries;

    spdlog::level::level_enum level_for(std::string_view target) const;
};

// "info", "debug,tarnwick_core::net=warn", "tarnwick_core::call=debug".
// Levels: error, warn, info, debug (and off, trace). Nothing when malformed.
std::optional<Filter> parse_filter(std::string_view text);

enum class Style { plain, compact, json };
std::optional<Style> parse_style(std::string_view text);

// Installs the sinks and the filter from the environment. A malformed filter
// falls back to "info" with one warning. Safe to call more than once.
void init();

// The logger of a module, "net" -> target "tarnwick_core::net"; "" is the
// root target "tarnwick_core". Created on first use with the filter's level.
std::shared_ptr<spdlog::logger> get(std::string_view module);

}  // namespace tarnwick::log
