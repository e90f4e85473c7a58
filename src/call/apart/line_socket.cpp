/*
 * Turns a stream socket into whole lines: writers add the newline and send under a lock, while the
 * single reader gathers bytes in a buffer that keeps whatever follows a newline for the next call.
 */
#include "call/apart/line_socket.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick::call::apart {

LineSocket::~LineSocket() {
    if (fd_ >= 0) ::close(fd_);
}

bool LineSocket::write_line(const std::string& line) {
    std::string out = line + '\n';
    std::lock_guard lock(write_mutex_);
    std::size_t sent = 0;
    // send may take only part of the data; holding the lock over the whole loop keeps another
    // writer's bytes out of the middle of this line.
    while (sent < out.size()) {
        ssize_t n = ::send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> LineSocket::read_line() {
    for (;;) {
        auto end = buffer_.find('\n', scanned_);
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            scanned_ = 0;
            return line;
        }
        // The next search starts here: after 16384 bytes without a newline it begins at 16384, not
        // at 0.
        scanned_ = buffer_.size();
        if (buffer_.size() > k_line_limit) return std::nullopt;
        char chunk[16384];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

void LineSocket::finish_writing() {
    std::lock_guard lock(write_mutex_);
    ::shutdown(fd_, SHUT_WR);
}

}  // namespace tarnwick::call::apart
