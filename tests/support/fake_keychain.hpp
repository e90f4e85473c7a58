// An in-memory keychain installed in place of the desktop's for the life of
// the object. It can play "no store" or a store that refuses, and can hold
// a call until the test lets it go.
#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/keychain.hpp"

namespace tarnwick::test {

class FakeKeychain final : public platform::Keychain {
public:
    FakeKeychain();
    ~FakeKeychain() override;

    platform::KeychainRead read(const platform::KeychainEntry& entry) override;
    std::optional<std::string> write(const platform::KeychainEntry& entry, std::string_view secret) override;
    std::optional<std::string> remove(const platform::KeychainEntry& entry) override;

    // No store at all (every call gives unavailable / an error text).
    void set_unavailable(bool v);
    // Writes fail with this text (reads still work).
    void fail_writes(std::optional<std::string> text);
    // While held, write() waits until release().
    void hold_writes();
    void release();
    // Blocks until a held write has started.
    void wait_until_write_waiting();

    std::map<std::pair<std::string, std::string>, std::string> entries();
    // "write:<secret>" / "remove" in the order the calls completed.
    std::vector<std::string> calls();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::pair<std::string, std::string>, std::string> entries_;
    std::vector<std::string> calls_;
    bool unavailable_ = false;
    std::optional<std::string> write_failure_;
    bool holding_ = false;
    bool write_waiting_ = false;
};

}  // namespace tarnwick::test
