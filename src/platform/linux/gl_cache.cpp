// Mesa's rules: $MESA_SHADER_CACHE_DIR, else the cache home, holds a folder
// "mesa_shader_cache"; $MESA_SHADER_CACHE_DISABLE=true turns the cache off.
#include "platform/gl_cache.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "platform/folders.hpp"

namespace tarnwick::platform {

namespace {

// Mesa's index alone is about 1.3 MB and is made whole at once; below this
// much room a first start would fill the disk at its first shader.
constexpr unsigned long long k_room = 8ull << 20;

std::optional<std::filesystem::path> driver_cache_folder() {
    for (const char* name : {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR"})
        if (const char* v = std::getenv(name); v && *v) return std::filesystem::path(v) / "mesa_shader_cache";
    auto base = cache_home();
    if (!base) return std::nullopt;
    return *base / "mesa_shader_cache";
}

bool already_off() {
    for (const char* name : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
        const char* v = std::getenv(name);
        if (v && (std::strcmp(v, "true") == 0 || std::strcmp(v, "1") == 0)) return true;
    }
    return false;
}

// A small file written, flushed and removed: a read-only or full disk says so
// here rather than inside the driver.
std::optional<std::string> write_probe(const std::filesystem::path& folder) {
    std::string tmpl = (folder / ".tarnwick-probe-XXXXXX").string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return std::string(std::strerror(errno));
    std::optional<std::string> why;
    const std::vector<char> block(64 * 1024, '\0');
    std::size_t left = block.size();
    while (left > 0 && !why) {
        ssize_t n = ::write(fd, block.data() + (block.size() - left), left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) why = std::string(n < 0 ? std::strerror(errno) : "short write");
        else left -= static_cast<std::size_t>(n);
    }
    if (!why && ::fsync(fd) != 0) why = std::string(std::strerror(errno));
    ::close(fd);
    ::unlink(name.data());
    return why;
}

std::optional<std::string> unwritable(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    if (!std::filesystem::is_directory(folder, ec)) return std::string("not a folder");
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY) return std::string(std::strerror(EROFS));
        const unsigned long long room = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
        if (room < k_room) return fmt::format("{} KiB free", room / 1024);
    }
    return write_probe(folder);
}

}  // namespace

std::optional<std::string> switch_off_gl_cache_if_unwritable() {
    if (already_off()) return std::nullopt;
    auto folder = driver_cache_folder();
    // Without a folder the driver has nowhere to cache either.
    if (!folder) return std::nullopt;
    auto why = unwritable(*folder);
    if (!why) return std::nullopt;
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    return fmt::format("{} can't be written ({}); shaders are compiled afresh at each start", folder->string(), *why);
}

}  // namespace tarnwick::platform
