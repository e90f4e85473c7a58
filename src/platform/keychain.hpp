// The desktop's credential store behind a small interface, so tests can put
// a fake in its place. One entry is named by a service and an account.
// Calls may block while the store answers: keep them off the main thread
// where the caller can. Nothing here logs the secret.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::platform {

struct KeychainEntry {
    std::string service;
    std::string account;
};

// What a read found. `unavailable` is "no store to ask" (no session bus, no
// keyring service); `failed` is any other error of the store.
struct KeychainRead {
    enum class Kind { found, absent, unavailable, failed };
    Kind kind = Kind::absent;
    std::string secret;  // when found
    std::string error;   // when unavailable or failed
};

class Keychain {
public:
    virtual ~Keychain() = default;
    virtual KeychainRead read(const KeychainEntry& entry) = 0;
    // Stores or replaces the secret; the store's error text on failure.
    virtual std::optional<std::string> write(const KeychainEntry& entry, std::string_view secret) = 0;
    // Deletes the entry; an absent entry is not a failure.
    virtual std::optional<std::string> remove(const KeychainEntry& entry) = 0;
};

// The store in use: the desktop's own unless a test installed another.
Keychain& keychain();
// Tests: use `k` from now on (not owned); nothing restores the desktop's.
void set_keychain(Keychain* k);

// The desktop's store (Secret Service on Linux).
Keychain& system_keychain();

}  // namespace tarnwick::platform
