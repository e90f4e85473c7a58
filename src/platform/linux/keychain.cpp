// The keychain over the freedesktop Secret Service (libsecret). Entries are
// matched by the attributes "service" and "account" alone, so any client of
// the same store finds them the same way.
#include "platform/keychain.hpp"

#include <libsecret/secret.h>

#include <atomic>

namespace tarnwick::platform {

namespace {

const SecretSchema* schema() {
    static const SecretSchema s = [] {
        // The zeroed rest of the array matters: libsecret takes the first attribute without a name
        // as the end of the list.
        SecretSchema v{};
        v.name = "app.tarnwick.Tarnwick.Secret";
        // Without this flag libsecret would also compare the schema name, and an entry stored
        // under another name would not be found.
        v.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        v.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        v.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return v;
    }();
    return &s;
}

// No session bus, or nobody owns the Secret Service name on it.
bool is_unavailable(const GError* e) {
    return e->domain == G_DBUS_ERROR || e->domain == G_IO_ERROR || e->domain == G_SPAWN_ERROR;
}

// Takes over the error: the text is copied first, then the error is freed, so the caller must not
// touch it afterwards. A null error gives "unknown error".
std::string take_message(GError* e) {
    std::string text = e && e->message ? e->message : "unknown error";
    if (e) g_error_free(e);
    return text;
}

class SecretServiceKeychain final : public Keychain {
public:
    KeychainRead read(const KeychainEntry& entry) override {
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", entry.service.c_str(),
                                                    "account", entry.account.c_str(), nullptr);
        KeychainRead r;
        if (error) {
            // The kind is read from the error's domain before take_message frees it.
            r.kind = is_unavailable(error) ? KeychainRead::Kind::unavailable : KeychainRead::Kind::failed;
            r.error = take_message(error);
            return r;
        }
        if (!secret) return r;  // absent
        r.kind = KeychainRead::Kind::found;
        r.secret = secret;
        // The string belongs to libsecret's allocator and is released with its own function, after
        // the copy into r.
        secret_password_free(secret);
        return r;
    }

    std::optional<std::string> write(const KeychainEntry& entry, std::string_view secret) override {
        GError* error = nullptr;
        std::string label = entry.service + " " + entry.account;
        // A string_view need not end in a null character, but libsecret takes C strings; this copy
        // supplies the terminator.
        std::string value(secret);
        // An item that already has the same service and account is updated, so writing twice
        // leaves one entry.
        gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                                 nullptr, &error, "service", entry.service.c_str(), "account",
                                                 entry.account.c_str(), nullptr);
        if (error) return take_message(error);
        if (!ok) return std::string("the keyring refused the entry");
        return std::nullopt;
    }

    std::optional<std::string> remove(const KeychainEntry& entry) override {
        GError* error = nullptr;
        // FALSE without an error just means there was nothing to delete.
        secret_password_clear_sync(schema(), nullptr, &error, "service", entry.service.c_str(), "account",
                                   entry.account.c_str(), nullptr);
        if (error) return take_message(error);
        return std::nullopt;
    }
};

// Null stands for the system keychain. The pointer is not owned: whoever installs a keychain keeps
// it alive while it can still be used.
std::atomic<Keychain*> installed{nullptr};

}  // namespace

Keychain& system_keychain() {
    static SecretServiceKeychain k;
    return k;
}

// The pointer is loaded once, so the test and the use see the same keychain even if set_keychain
// runs in between.
Keychain& keychain() {
    Keychain* k = installed.load();
    return k ? *k : system_keychain();
}

// Passing null goes back to the system keychain.
void set_keychain(Keychain* k) { installed.store(k); }

}  // namespace tarnwick::platform
