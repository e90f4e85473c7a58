// One end of a stream socket read and written a line at a time. Writes are
// whole lines under a lock, so several threads may write; one thread reads.
#pragma once
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace tarnwick::call::apart {

// A line longer than this is a fault of the other side, not a message.
inline constexpr std::size_t k_line_limit = 4u << 20;

class LineSocket {
public:
    explicit LineSocket(int fd) : fd_(fd) {}
    ~LineSocket();
    LineSocket(const LineSocket&) = delete;
    LineSocket& operator=(const LineSocket&) = delete;

    // False once the other end is gone (no signal is raised for it).
    bool write_line(const std::string& line);
    // The next line without its newline; nothing at the end of the stream,
    // on an error, or past the line limit.
    std::optional<std::string> read_line();
    // No more lines from this end; the other end reads the end of the stream.
    void finish_writing();

private:
    int fd_;
    std::mutex write_mutex_;
    std::string buffer_;
    std::size_t scanned_ = 0;
};

}  // namespace tarnwick::call::apart
