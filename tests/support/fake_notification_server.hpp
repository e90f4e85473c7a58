// A notification server on a D-Bus bus, for tests: owns
// org.freedesktop.Notifications, records every Notify call and lets the
// test click (action "default") or dismiss a notification.
#pragma once
#include "support/bus_service.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnwick::test {

class FakeNotificationServer {
public:
    struct Seen {
        std::uint32_t id = 0;
        std::string app_name, summary, body;
        std::vector<std::string> actions;  // key, label, key, label, ...
    };

    explicit FakeNotificationServer(const std::string& bus_address);

    bool ok() const { return service_->ok(); }
    const std::string& error() const { return service_->error(); }

    // Waits until `count` notifications arrived (or the time is up).
    std::vector<Seen> wait_for(std::size_t count, std::chrono::milliseconds limit);
    void click(std::uint32_t id);    // ActionInvoked "default", then closed
    void dismiss(std::uint32_t id);  // closed by the user
    // What GetCapabilities announces from now on ("actions", "body" at first).
    void announce(std::vector<std::string> capabilities);

private:
    GVariant* answer(const std::string& method, GVariant* args);

    std::vector<std::string> capabilities_{"actions", "body"};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
    std::uint32_t next_id_ = 1;
    std::unique_ptr<BusService> service_;  // last: stops before the rest goes
};

}  // namespace tarnwick::test
