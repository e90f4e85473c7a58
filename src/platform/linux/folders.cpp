// Freedesktop folders from the environment; /proc names the running program.
#include "platform/folders.hpp"

#include <cstdlib>
#include <system_error>

namespace tarnwick::platform {

namespace {
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}
}  // namespace

std::optional<std::filesystem::path> home_dir() {
    auto h = env("HOME");
    if (!h) return std::nullopt;
    return std::filesystem::path(*h);
}

std::optional<std::filesystem::path> config_home() {
    // A relative XDG_CONFIG_HOME is invalid by the base-directory rules.
    if (auto x = env("XDG_CONFIG_HOME"); x && std::filesystem::path(*x).is_absolute())
        return std::filesystem::path(*x);
    auto h = home_dir();
    if (!h) return std::nullopt;
    return *h / ".config";
}

std::optional<std::filesystem::path> cache_home() {
    if (auto x = env("XDG_CACHE_HOME"); x && std::filesystem::path(*x).is_absolute())
        return std::filesystem::path(*x);
    auto h = home_dir();
    if (!h) return std::nullopt;
    return *h / ".cache";
}

std::optional<std::filesystem::path> app_config_dir(std::string_view folder) {
    auto c = config_home();
    if (!c) return std::nullopt;
    return *c / folder;
}

std::optional<std::filesystem::path> executable_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || p.empty()) return std::nullopt;
    return p;
}

}  // namespace tarnwick::platform
