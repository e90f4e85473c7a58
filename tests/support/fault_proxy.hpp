// A loopback TCP proxy in front of a service, for the faults of a link: it
// passes bytes both ways until cut, when every connection through it ends
// and new ones are closed as soon as they come, until it is mended.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::test {

class FaultProxy {
public:
    explicit FaultProxy(std::uint16_t target_port);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    std::uint16_t port() const { return port_; }
    bool listening() const { return listen_fd_ >= 0; }
    // "http://127.0.0.1:{port}": a client's base URL through the proxy.
    std::string base_url() const;
    void cut();
    void mend();

private:
    void run();
    std::uint16_t target_;
    std::uint16_t port_ = 0;
    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> cut_{false};
    std::atomic<bool> drop_now_{false};
    std::thread thread_;
};

}  // namespace tarnwick::test
