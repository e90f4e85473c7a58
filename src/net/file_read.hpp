// Reading a picked file whole without blocking a network worker: the read
// runs on a helper thread of its own and the awaiting task resumes on its
// executor. Files larger than the cap are refused before they are read.
#pragma once
#include "net/picked.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace tarnwick::net {

struct FileBytes {
    std::optional<std::string> bytes;  // the content, when it was read
    std::string error;                 // the operating system's text otherwise
    bool too_large = false;            // refused for its size (error empty)
};

// The content of a picked file: its bytes in memory, or the file read from disk.
boost::asio::awaitable<FileBytes> content_of(const Picked& file, std::size_t cap);

}  // namespace tarnwick::net
