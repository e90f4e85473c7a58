/*
 * Runs the free functions load, save and clear, and the queueing Writer, against a FakeKeychain.
 * None of these calls is handed the fake, so each test constructs it first and keeps it alive
 * until the last store call. Store contents and the fake's ordered call list prove the effects,
 * while captured log lines prove that failures are reported without giving away the token.
 */
#include "config/token_store.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "support/fake_keychain.hpp"
#include "support/log_capture.hpp"

namespace tarnwick::config::token_store {
namespace {

using Key = std::pair<std::string, std::string>;
const Key key{"Tarnwick", "session-token"};

bool any_line_has(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST(TokenStore, NoEntryGivesNothingAndClearIsQuiet) {
    test::FakeKeychain k;
    EXPECT_FALSE(load());
    clear();
    EXPECT_TRUE(k.entries().empty());
}

TEST(TokenStore, SaveLoadReplaceClear) {
    test::FakeKeychain k;
    save("tok-1");
    EXPECT_EQ(load(), "tok-1");
    save("tok-2");
    EXPECT_EQ(load(), "tok-2");
    auto entries = k.entries();
    // One entry after two saves shows that the second save replaced the first rather than adding
    // to it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, key);
    clear();
    EXPECT_FALSE(load());
}

TEST(TokenStore, EmptySecretCountsAsNoToken) {
    test::FakeKeychain k;
    save("");
    EXPECT_FALSE(load());
}

TEST(TokenStore, NoStoreGivesNothingAndSaveWarnsWithoutTheToken) {
    test::FakeKeychain k;
    k.set_unavailable(true);
    test::LogCapture log("config::token_store");
    EXPECT_FALSE(load());
    save("secret-token-value");
    clear();
    auto lines = log.lines();
    EXPECT_TRUE(any_line_has(lines, "warning: could not store the session token: no session bus"));
    EXPECT_FALSE(any_line_has(lines, "secret-token-value"));
}

TEST(TokenStore, RefusedWriteWarnsWithTheStoresText) {
    test::FakeKeychain k;
    k.fail_writes("collection is locked");
    test::LogCapture log("config::token_store");
    save("t");
    EXPECT_TRUE(any_line_has(log.lines(), "could not store the session token: collection is locked"));
    EXPECT_FALSE(load());
}

// A sign-out queued while the sign-in's save is still talking to the store
// must be carried out after it, leaving no token behind.
TEST(TokenWriter, ClearAfterSlowSaveLeavesNoToken) {
    test::FakeKeychain k;
    k.hold_writes();
    Writer w;
    w.save("fresh");
    // Makes sure the save has already reached the store before the clear is queued; without it the
    // two could be queued together and the overlap would go untested.
    k.wait_until_write_waiting();
    w.clear();
    std::this_thread::yield();
    // Must come before flush, which would otherwise wait on a write that is still held.
    k.release();
    w.flush();
    EXPECT_FALSE(load());
    EXPECT_EQ(k.calls(), (std::vector<std::string>{"write:fresh", "remove"}));
}

TEST(TokenWriter, KeepsOrderAndFinishesQueueOnDestruction) {
    test::FakeKeychain k;
    {
        // The inner scope destroys the Writer before load runs. No flush is called, so the
        // destructor alone has to finish all three jobs.
        Writer w;
        w.save("a");
        w.clear();
        w.save("b");
    }
    EXPECT_EQ(load(), "b");
    EXPECT_EQ(k.calls(), (std::vector<std::string>{"write:a", "remove", "write:b"}));
}

}  // namespace
}  // namespace tarnwick::config::token_store
