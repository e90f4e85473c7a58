// A private D-Bus session bus for the tests of this process (what
// dbus-run-session gives a program): a dbus-daemon with a minimal
// configuration, no activatable services, and DBUS_SESSION_BUS_ADDRESS
// pointing at it. Started once, on first use; stopped when the process ends.
#pragma once
#include <string>

namespace tarnwick::test {

struct SessionBus {
    std::string address;  // empty when the daemon could not start
    std::string error;
};

const SessionBus& private_session_bus();

}  // namespace tarnwick::test
