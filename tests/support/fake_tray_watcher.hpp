// A tray host on a D-Bus bus, for tests: owns org.kde.StatusNotifierWatcher,
// records the items that register with it, and plays the host's side
// towards an item: reads its properties, clicks it, reads and opens its menu.
#pragma once
#include "support/bus_service.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _GVariant GVariant;

namespace tarnwick::test {

class FakeTrayWatcher {
public:
    struct Item {
        std::string bus;   // the item's bus name
        std::string path;  // its object path
    };
    struct MenuEntry {
        int id = 0;
        std::string type;   // "separator", or empty for a plain item
        std::string label;
        bool enabled = false;
    };

    explicit FakeTrayWatcher(const std::string& bus_address);

    bool ok() const { return service_->ok(); }
    const std::string& error() const { return service_->error(); }

    // A host that is slow to answer: registrations are taken (and counted)
    // but answered only once let go, or never while held to the end.
    void hold_answers();
    void answer_now();

    // Waits until `count` registrations arrived (or the time is up).
    std::vector<Item> wait_for(std::size_t count, std::chrono::milliseconds limit);

    // A method call on the bus as the host; the reply or nothing with `error` set.
    GVariant* call(const Item& item, const std::string& path, const char* iface, const char* method, GVariant* args,
                   std::string& error);
    // A property of the item's org.kde.StatusNotifierItem (a new reference), or nothing.
    GVariant* property(const Item& item, const char* name);
    // The menu's entries below its root from GetLayout, or nothing with `error` set.
    std::optional<std::vector<MenuEntry>> menu(const Item& item, const std::string& menu_path, std::string& error);
    // Clicks the menu's entry with this label, as the host does; empty when
    // it was clicked, else why not.
    std::string choose(const Item& item, const std::string& label);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Item> items_;
    bool holding_ = false;
    bool ending_ = false;
    std::unique_ptr<BusService> service_;  // last: stops before the rest goes

public:
    ~FakeTrayWatcher();
};

}  // namespace tarnwick::test
