// A small tmpfs mounted for one test: full to the last byte, or read-only.
// Mounting needs root's rights; without them `error` says why and the
// folder is a plain one without write permission instead (read-only only).
#pragma once
#include <filesystem>
#include <string>

namespace tarnwick::test {

class SmallDisk {
public:
    enum class Kind { full, read_only };
    SmallDisk(std::filesystem::path at, Kind kind);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return at_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace tarnwick::test
