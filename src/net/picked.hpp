// net::Picked: a file to send, either a path on disk (read when it is sent)
// or content already in memory with a name and a MIME type.
#pragma once
#include <filesystem>
#include <string>
#include <variant>

namespace tarnwick::net {

struct Picked {
    struct Path {
        std::filesystem::path path;
        bool operator==(const Path&) const = default;
    };
    struct Memory {
        std::string name;
        std::string mime;  // as the creator gave it; may be empty
        std::string bytes;
        bool operator==(const Memory&) const = default;
    };
    std::variant<Path, Memory> kind;
    bool operator==(const Picked&) const = default;
};

}  // namespace tarnwick::net
