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

// The file a path names once its links are followed: a settings file that is
// a link into a dotfile folder stays a link, and its target gets the bytes.
// A link to nowhere names the file it would create.
std::optional<std::filesystem::path> final_target(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        auto next = std::filesystem::read_symlink(path, ec);
        if (ec) return std::nullopt;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    errno = ELOOP;
    return std::nullopt;
}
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

std::optional<std::string> write_file_atomically(const std::filesystem::path& named, std::string_view bytes) {
    const auto target = final_target(named);
    if (!target) return errno_text("follow link");
    const std::filesystem::path& path = *target;
    // The rename below would replace a file its owner made read-only; the
    // write bits are looked at too, since they bind nobody with root's rights.
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && (old.st_mode & 0222) == 0) {
        errno = EACCES;
        return errno_text("the file is read-only");
    }
    if (exists && ::access(path.c_str(), W_OK) != 0) return errno_text("the file is read-only");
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
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0)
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
