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

namespace {
// A base directory's variable, else its place under $HOME; a relative value
// is invalid by the base-directory rules.
std::optional<std::filesystem::path> xdg_home(const char* variable, const char* under_home) {
    if (auto x = env(variable); x && std::filesystem::path(*x).is_absolute()) return std::filesystem::path(*x);
    auto h = home_dir();
    if (!h) return std::nullopt;
    return *h / under_home;
}
}  // namespace

std::optional<std::filesystem::path> config_home() { return xdg_home("XDG_CONFIG_HOME", ".config"); }

std::optional<std::filesystem::path> cache_home() { return xdg_home("XDG_CACHE_HOME", ".cache"); }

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
