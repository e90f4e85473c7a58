/*
 * Answers the desktop notification interface on a test bus and records what clients send. Calls
 * come in through BusService to answer(), which stores each Notify under the mutex and wakes
 * wait_for(). A test waits for a notification, takes its id from the returned copy and passes it
 * to click() or dismiss(), which send the signals back over the same service.
 */
#include "support/fake_notification_server.hpp"

#include <gio/gio.h>

namespace tarnwick::test {
namespace {

constexpr const char* k_xml = R"(<node>
  <interface name='org.freedesktop.Notifications'>
    <method name='GetCapabilities'><arg type='as' direction='out'/></method>
    <method name='Notify'>
      <arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>
      <arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>
      <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>
    </method>
    <method name='CloseNotification'><arg type='u' direction='in'/></method>
    <method name='GetServerInformation'>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
    </method>
    <signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>
    <signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>
  </interface>
</node>)";

}  // namespace

FakeNotificationServer::FakeNotificationServer(const std::string& bus_address) {
    service_ = std::make_unique<BusService>(
        bus_address, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", k_xml,
        [this](const std::string&, const std::string& method, GVariant* args) { return answer(method, args); });
}

GVariant* FakeNotificationServer::answer(const std::string& method, GVariant* args) {
    if (method == "GetCapabilities") {
        std::lock_guard lock(mutex_);
        std::vector<const gchar*> caps;
        for (const auto& c : capabilities_) caps.push_back(c.c_str());
        // The ^as format reads a null-terminated array. The pointers lead into capabilities_, so
        // the lock stays until the variant has copied the strings.
        caps.push_back(nullptr);
        return g_variant_new("(^as)", caps.data());
    }
    if (method == "GetServerInformation") return g_variant_new("(ssss)", "fake", "tarnwick-tests", "1", "1.2");
    if (method != "Notify") return nullptr;
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    GVariantIter* actions;
    GVariant* hints;
    gint32 timeout;
    // Strings taken with & are borrowed from args and copied into Seen; the actions iterator and
    // the hints are owned here and must be released.
    g_variant_get(args, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
    Seen s{0, app, summary, body, {}};
    const gchar* a;
    while (g_variant_iter_next(actions, "&s", &a)) s.actions.emplace_back(a);
    g_variant_iter_free(actions);
    g_variant_unref(hints);
    std::lock_guard lock(mutex_);
    s.id = next_id_++;
    seen_.push_back(std::move(s));
    changed_.notify_all();
    // s has been moved from, so the id is read from the stored entry while the lock still keeps it
    // last. The first two calls get 1 and 2.
    return g_variant_new("(u)", seen_.back().id);
}

std::vector<FakeNotificationServer::Seen> FakeNotificationServer::wait_for(std::size_t count,
                                                                           std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // When time runs out the caller still gets what has come, so it must check the size, which may
    // also exceed count.
    changed_.wait_for(lock, limit, [&] { return seen_.size() >= count; });
    return seen_;
}

void FakeNotificationServer::click(std::uint32_t id) {
    // The action goes out before the closing, so a client that forgets a notification once it
    // closes still learns of the click.
    service_->emit("ActionInvoked", g_variant_new("(us)", id, "default"));
    service_->emit("NotificationClosed", g_variant_new("(uu)", id, 2u));
}

void FakeNotificationServer::announce(std::vector<std::string> capabilities) {
    std::lock_guard lock(mutex_);
    capabilities_ = std::move(capabilities);
}

void FakeNotificationServer::dismiss(std::uint32_t id) {
    service_->emit("NotificationClosed", g_variant_new("(uu)", id, 2u));
}

}  // namespace tarnwick::test
