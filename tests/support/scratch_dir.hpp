// A fresh folder under the system's temporary folder, removed with the
// object; and a scoped environment variable for tests that move HOME/XDG.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick::test {

struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::filesystem::path path;
};

// Sets (or, with nothing, unsets) a variable; the old value comes back at
// the end of the scope.
struct ScopedEnv {
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    std::string name;
    std::optional<std::string> old;
};

std::string read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, const std::string& text);

}  // namespace tarnwick::test
