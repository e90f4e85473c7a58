/*
 * Mounts a 1 MB tmpfs on a folder and then either remounts it read-only or writes a filler file
 * until no byte fits. The constructor doesn't throw for a failed mount, remount or open; it leaves
 * the reason in error_, which a test should look at before relying on the disk. The destructor
 * undoes the mount and the permissions.
 */
#include "support/small_disk.hpp"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace tarnwick::test {

SmallDisk::SmallDisk(std::filesystem::path at, Kind kind) : at_(std::move(at)) {
    std::error_code ec;
    std::filesystem::create_directories(at_, ec);
    const char* options = "size=1m,mode=0755";
    if (::mount("tarnwick-test", at_.c_str(), "tmpfs", 0, options) != 0) {
        error_ = std::string("could not mount a tmpfs: ") + std::strerror(errno);
        if (kind == Kind::read_only)
            std::filesystem::permissions(at_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec, ec);
        return;
    }
    // Set before the steps that can still fail, so the destructor unmounts in those cases too. A
    // disk can therefore be mounted and have an error.
    mounted_ = true;
    if (kind == Kind::read_only) {
        if (::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options) != 0)
            error_ = std::string("could not make it read-only: ") + std::strerror(errno);
        return;
    }
    // Filled until the disk says no more, as a full disk does.
    int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = std::string("could not fill it: ") + std::strerror(errno);
        return;
    }
    // Whole blocks fill most of the space quickly; the single bytes after them use up a remainder
    // smaller than a block.
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

// MNT_DETACH takes the mount away even while files on it are open. The owner's rights come back
// after that, so they apply to the folder underneath and it can be deleted.
SmallDisk::~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::permissions(at_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
}

}  // namespace tarnwick::test
