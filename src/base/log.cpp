/*
 * Turns two environment settings into a level filter and a message pattern, and hands out loggers
 * that share one stderr sink. A single registry holds the filter, style, sink and the loggers made
 * so far, so init() may run before or after get(): it stores the new settings, changes the shared
 * sink's pattern and sets the level of each logger already made. The parsing functions touch none
 * of this shared state.
 */
#include "base/log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <cstdlib>
#include <mutex>

namespace tarnwick::log {
namespace {

// Names match exactly and in lower case, so "WARN" is refused.
std::optional<spdlog::level::level_enum> parse_level(std::string_view t) {
    struct Row {
        std::string_view name;
        spdlog::level::level_enum level;
    };
    static constexpr Row rows[] = {
        {"error", spdlog::level::err}, {"warn", spdlog::level::warn}, {"info", spdlog::level::info},
        {"debug", spdlog::level::debug}, {"trace", spdlog::level::trace}, {"off", spdlog::level::off},
    };
    for (const auto& r : rows)
        if (t == r.name) return r.level;
    return std::nullopt;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool target_ok(std::string_view t) {
    if (t.empty()) return false;
    for (char c : t)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':')) return false;
    return true;
}

// The mutex guards the other fields. Loggers are kept here so that get() returns the same one for
// a name and init() can reach them all.
struct Registry {
    std::mutex mutex;
    Filter filter;
    Style style = Style::plain;
    std::shared_ptr<spdlog::sinks::sink> sink;
    std::vector<std::shared_ptr<spdlog::logger>> loggers;
};

// Never destroyed: detached threads may still log while the process exits.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

const char* pattern_for(Style s) {
    switch (s) {
        case Style::compact: return "%H:%M:%S %L %n: %v";
        case Style::json:
            return R"({"time":"%Y-%m-%dT%H:%M:%S.%e","level":"%l","target":"%n","message":"%v"})";
        case Style::plain: break;
    }
    return "%Y-%m-%dT%H:%M:%S.%e %^%-5l%$ %n: %v";
}

}  // namespace

// The longest covering target wins. With "a=warn,a::b=debug", "a::b::c" gets debug and "a::x" gets
// warn; "a::bc" also gets warn, because "::" must follow the matched part.
spdlog::level::level_enum Filter::level_for(std::string_view target) const {
    const Entry* best = nullptr;
    for (const auto& e : entries) {
        bool covers = target == e.target ||
                      (target.size() > e.target.size() && target.substr(0, e.target.size()) == e.target &&
                       target.substr(e.target.size(), 2) == "::");
        // Two covering entries of equal length name the same target; >= lets the later one win.
        if (covers && (!best || e.target.size() >= best->target.size())) best = &e;
    }
    return best ? best->level : default_level;
}

std::optional<Filter> parse_filter(std::string_view text) {
    Filter f;
    text = trim(text);
    if (text.empty()) return f;
    bool saw_default = false;
    while (true) {
        auto comma = text.find(',');
        // Without a comma the position is npos, and substr takes all that is left.
        auto item = trim(text.substr(0, comma));
        // Also refuses a trailing comma: "info," leaves an empty last item.
        if (item.empty()) return std::nullopt;
        auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            if (auto lvl = parse_level(item)) {
                // A second bare level, as in "info,debug", makes the whole filter malformed.
                if (saw_default) return std::nullopt;
                f.default_level = *lvl;
                saw_default = true;
            } else {
                return std::nullopt;
            }
        } else {
            auto target = trim(item.substr(0, eq));
            auto lvl = parse_level(trim(item.substr(eq + 1)));
            if (!target_ok(target) || !lvl) return std::nullopt;
            f.entries.push_back({std::string(target), *lvl});
        }
        if (comma == std::string_view::npos) break;
        text = text.substr(comma + 1);
    }
    return f;
}

std::optional<Style> parse_style(std::string_view text) {
    text = trim(text);
    if (text.empty() || text == "plain") return Style::plain;
    if (text == "compact") return Style::compact;
    if (text == "json") return Style::json;
    return std::nullopt;
}

void init() {
    auto& r = registry();
    std::string warning;
    {
        // The lock ends with this block because get() below takes the same mutex, which is not
        // recursive.
        std::lock_guard lock(r.mutex);
        const char* env = std::getenv("TARNWICK_LOG");
        std::string_view text = env ? env : "info";
        if (auto f = parse_filter(text)) {
            r.filter = *f;
        } else {
            r.filter = Filter{};
            warning = std::string("TARNWICK_LOG is not a valid filter, using \"info\": ") + std::string(text);
        }
        const char* style_env = std::getenv("TARNWICK_LOG_STYLE");
        auto style = parse_style(style_env ? style_env : "");
        r.style = style.value_or(Style::plain);
        if (!r.sink) r.sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        r.sink->set_pattern(pattern_for(r.style));
        for (auto& l : r.loggers) l->set_level(r.filter.level_for(l->name()));
    }
    if (!warning.empty()) get("")->warn("{}", warning);
}

std::shared_ptr<spdlog::logger> get(std::string_view module) {
    std::string name = module.empty() ? "tarnwick_core" : "tarnwick_core::" + std::string(module);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& l : r.loggers)
        if (l->name() == name) return l;
    // When get() comes before init(), the sink starts with the registry's current style; init()
    // later changes the pattern on this same sink.
    if (!r.sink) {
        r.sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        r.sink->set_pattern(pattern_for(r.style));
    }
    auto logger = std::make_shared<spdlog::logger>(name, r.sink);
    logger->set_level(r.filter.level_for(name));
    r.loggers.push_back(logger);
    return logger;
}

}  // namespace tarnwick::log
