// A notification server on a D-Bus bus, for tests: owns
// org.freedesktop.Notifications, records every Notify call and lets the
// test click (action "default") or dismiss a notification.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainLoop GMainLoop;

namespace tarnwick::testing {

class FakeNotificationServer {
public:
    struct Seen {
        std::uint32_t id = 0;
        std::string app_name, summary, body;
        std::vector<std::string> actions;  // key, label, key, label, ...
    };

    explicit FakeNotificationServer(const std::string& bus_address);
    ~FakeNotificationServer();
    FakeNotificationServer(const FakeNotificationServer&) = delete;
    FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Waits until `count` notifications arrived (or the time is up).
    std::vector<Seen> wait_for(std::size_t count, std::chrono::milliseconds limit);
    void click(std::uint32_t id);    // ActionInvoked "default", then closed
    void dismiss(std::uint32_t id);  // closed by the user

    // Called from the bus thread.
    std::uint32_t record(Seen s);

private:
    void run(std::string address);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    std::string error_;
    std::vector<Seen> seen_;
    std::uint32_t next_id_ = 1;
    GDBusConnection* connection_ = nullptr;
    GMainLoop* loop_ = nullptr;
};

}  // namespace tarnwick::testing
