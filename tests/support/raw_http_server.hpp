// A scripted loopback TCP server for transport tests: it records each
// request it reads and answers with the bytes it is given (or nothing at
// all, to play a server that never answers).
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::test {

class RawHttpServer {
public:
    // `answer` gets the raw request (head and body) and returns the raw
    // reply; an empty reply keeps the connection open without a word.
    explicit RawHttpServer(std::function<std::string(const std::string&)> answer);
    ~RawHttpServer();
    unsigned short port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    std::vector<std::string> requests();  // raw requests read so far

    static std::string reply(int status, const std::string& body, const std::string& content_type = "application/json");

private:
    void serve();
    std::function<std::string(const std::string&)> answer_;
    int listen_fd_ = -1;
    unsigned short port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> open_fds_;
    bool stopping_ = false;
};

}  // namespace tarnwick::test
