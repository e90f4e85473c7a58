// A scripted loopback TCP server for transport tests: it records each
// request it reads and answers with the bytes it is given (or nothing at
// all, to play a server that never answers).
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarnwick::test {

class RawHttpServer {
public:
    // `answer` gets the raw request (head and body) and returns the raw
    // reply; an empty reply keeps the connection open without a word.
    explicit RawHttpServer(std::function<std::string(const std::string&)> answer);
    // A hostile server: each connection on a thread of its own, side by
    // side; `stream` writes what it likes to the socket (send_all) and the
    // connection closes when it returns.
    using Stream = std::function<void(int fd, const std::string& request)>;
    explicit RawHttpServer(Stream stream);
    ~RawHttpServer();
    unsigned short port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    std::vector<std::string> requests();  // raw requests read so far

    static std::string reply(int status, const std::string& body, const std::string& content_type = "application/json");
    // Sends all of `bytes`; false once the peer has gone (or the server stops).
    bool send_all(int fd, std::string_view bytes);
    bool stopping();

private:
    void serve();
    void open_listener();
    std::function<std::string(const std::string&)> answer_;
    Stream stream_;
    std::vector<std::thread> streams_;
    int listen_fd_ = -1;
    unsigned short port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> open_fds_;
    bool stopping_ = false;
};

}  // namespace tarnwick::test
