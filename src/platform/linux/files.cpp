// Temporary file + fsync + rename: the POSIX way to replace a file whole.
#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tarnwick::platform {

namespace {
std::string errno_text(const char* step) { return std::string(step) + ": " + std::strerror(errno); }
}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::optional<std::string> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    std::string tmpl = path.string() + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno_text("create temporary file");

    auto fail = [&](const char* step) {
        std::string why = errno_text(step);
        if (fd >= 0) ::close(fd);
        ::unlink(name.data());
        return std::optional<std::string>(why);
    };
    // A new file stays private (mkstemp's 0600); a replaced one keeps its mode.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        return fail("set permissions");

    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("write");
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("flush");
    int rc = ::close(fd);
    fd = -1;
    if (rc != 0) return fail("close");
    if (::rename(name.data(), path.c_str()) != 0) return fail("rename");
    return std::nullopt;
}

}  // namespace tarnwick::platform
