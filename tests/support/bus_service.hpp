// A D-Bus service for tests: its own connection to a bus and its own GLib
// loop thread, one object with one interface, and a well-known name. The
// test's handlers answer method calls and property reads.
#pragma once
#include <functional>
#include <future>
#include <string>
#include <thread>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainLoop GMainLoop;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;

namespace tarnwick::test {

class BusService {
public:
    // Returns the reply tuple (may be floating), or nullptr for no values.
    using Method = std::function<GVariant*(const std::string& sender, const std::string& method, GVariant* args)>;
    using Property = std::function<GVariant*(const std::string& name)>;

    BusService(const std::string& bus_address, const std::string& name, const std::string& path,
               const std::string& xml, Method method, Property property = {});
    ~BusService();
    BusService(const BusService&) = delete;
    BusService& operator=(const BusService&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    GDBusConnection* connection() const { return connection_; }

    // Broadcasts a signal of the service's interface from its object.
    void emit(const std::string& signal, GVariant* args);

    // The handlers; called on the service's thread.
    Method method;
    Property property;

private:
    void run(std::string address);

    std::string name_, path_, xml_, iface_;
    std::thread thread_;
    std::string error_;
    GDBusConnection* connection_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GMainContext* context_ = nullptr;
    std::promise<void>* run_ready_ = nullptr;
};

}  // namespace tarnwick::test
