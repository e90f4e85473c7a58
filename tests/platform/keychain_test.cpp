// The Secret Service keychain against a real gnome-keyring-daemon on a
// private session bus (dbus-run-session), and with no bus at all.
#include "platform/keychain.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "config/token_store.hpp"
#include "support/log_capture.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick::platform {
namespace {

constexpr const char* inner_flag = "TARNWICK_TEST_IN_KEYRING_SESSION";

// How many items the store holds for one service and account.
int items_for(const char* service, const char* account) {
    SecretSchema any{};
    any.name = "any";
    any.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    any.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    any.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    GError* error = nullptr;
    GList* items = secret_password_search_sync(&any, SECRET_SEARCH_ALL, nullptr, &error, "service", service,
                                               "account", account, nullptr);
    if (error) {
        g_error_free(error);
        return -1;
    }
    int n = static_cast<int>(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return n;
}

bool on_path(const char* program) {
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs inside the private session that RealKeychain.RoundTrip sets up.
TEST(RealKeychainInner, RoundTrip) {
    if (!std::getenv(inner_flag)) GTEST_SKIP() << "runs only inside the keyring session of RealKeychain.RoundTrip";
    KeychainEntry other{"Tarnwick-test-other", "session-token"};
    ASSERT_EQ(system_keychain().write(other, "unrelated"), std::nullopt);

    EXPECT_FALSE(config::token_store::load());
    config::token_store::save("tok-1");
    EXPECT_EQ(config::token_store::load(), "tok-1");
    config::token_store::save("tok-2 ünïcode");
    EXPECT_EQ(config::token_store::load(), "tok-2 ünïcode");
    EXPECT_EQ(items_for("Tarnwick", "session-token"), 1) << "a second save must replace the first";
    config::token_store::clear();
    EXPECT_FALSE(config::token_store::load());
    EXPECT_EQ(items_for("Tarnwick", "session-token"), 0);
    config::token_store::clear();  // nothing left: still quiet

    auto r = system_keychain().read(other);
    EXPECT_EQ(r.kind, KeychainRead::Kind::found);
    EXPECT_EQ(r.secret, "unrelated");
}

TEST(RealKeychain, RoundTrip) {
    if (!on_path("dbus-run-session") || !on_path("gnome-keyring-daemon"))
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed (scripts/setup installs them)";
    test::ScratchDir home;
    // The keyring keeps its files under HOME; the daemon is unlocked with a
    // throw-away password on stdin. Exit 77 means "could not start".
    std::string script =
        "export HOME='" + home.path.string() + "' XDG_DATA_HOME='" + home.path.string() + "/data' " +
        "XDG_RUNTIME_DIR='" + home.path.string() + "/run'; mkdir -p \"$XDG_RUNTIME_DIR\"; " +
        "chmod 700 \"$XDG_RUNTIME_DIR\"; unset DISPLAY; " +
        "printf pw | gnome-keyring-daemon --unlock --components=secrets -d >/dev/null 2>&1 || exit 77; " +
        // The daemon forks before it owns its bus name; on a busy machine the
        // first call could otherwise reach the bus before the store exists.
        "for i in $(seq 100); do dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
        "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break; "
        "sleep 0.05; done; " + inner_flag +
        "=1 exec \"$0\" --gtest_filter=RealKeychainInner.RoundTrip";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execlp("dbus-run-session", "dbus-run-session", "--", "sh", "-c", script.c_str(), self.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "gnome-keyring-daemon could not start in a private session";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the keyring round trip failed (its output is above)";
}

TEST(RealKeychain, NoSessionBusGivesNeutralResults) {
    test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarnwick-test-bus");
    test::ScopedEnv display("DISPLAY", std::nullopt);
    auto r = system_keychain().read({"Tarnwick", "session-token"});
    EXPECT_EQ(r.kind, KeychainRead::Kind::unavailable) << r.error;
    test::LogCapture log("config::token_store");
    EXPECT_FALSE(config::token_store::load());
    config::token_store::save("t");
    config::token_store::clear();
    bool warned = false;
    for (const auto& l : log.lines())
        warned |= l.find("warning: could not store the session token: ") != std::string::npos;
    EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace tarnwick::platform
