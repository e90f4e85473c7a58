// net::Picked: a file to send, either a path on disk (read when it is sent)
// or content already in memory with a name and a MIME type; its name and
// MIME type as shown and sent. The content of a path is never looked at here.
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

    // Memory: its name. Path: the last component when it is valid UTF-8,
    // else "file" (also for a root or a path ending in "..").
    std::string name() const;
    // By the extension alone (table in picked.cpp); "application/octet-stream"
    // when unknown. Memory: its own type when not empty.
    std::string mime() const;
};

}  // namespace tarnwick::net
