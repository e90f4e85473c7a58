/*
 * Keeps secrets in a map under one mutex, with flags that make calls report failure or make writes
 * wait. The object registers itself when built and unregisters when destroyed. A test that wants
 * to catch a write midway calls hold_writes(), starts the write on another thread, waits in
 * wait_until_write_waiting(), then calls release().
 */
#include "support/fake_keychain.hpp"

namespace tarnwick::test {

FakeKeychain::FakeKeychain() { platform::set_keychain(this); }
FakeKeychain::~FakeKeychain() { platform::set_keychain(nullptr); }

platform::KeychainRead FakeKeychain::read(const platform::KeychainEntry& e) {
    std::lock_guard lock(mutex_);
    platform::KeychainRead r;
    if (unavailable_) {
        r.kind = platform::KeychainRead::Kind::unavailable;
        r.error = "no session bus";
        return r;
    }
    auto it = entries_.find({e.service, e.account});
    if (it == entries_.end()) return r;
    r.kind = platform::KeychainRead::Kind::found;
    r.secret = it->second;
    return r;
}

std::optional<std::string> FakeKeychain::write(const platform::KeychainEntry& e, std::string_view secret) {
    std::unique_lock lock(mutex_);
    write_waiting_ = true;
    // Wakes wait_until_write_waiting(). The wait below then gives up the mutex, so the other calls
    // still work while a write is held.
    changed_.notify_all();
    changed_.wait(lock, [&] { return !holding_; });
    write_waiting_ = false;
    // Failures are judged after the wait, so a test can set them while the write is held. A failed
    // write changes neither entries_ nor calls_.
    if (unavailable_) return std::string("no session bus");
    if (write_failure_) return write_failure_;
    entries_[{e.service, e.account}] = std::string(secret);
    calls_.push_back("write:" + std::string(secret));
    return std::nullopt;
}

std::optional<std::string> FakeKeychain::remove(const platform::KeychainEntry& e) {
    std::lock_guard lock(mutex_);
    if (unavailable_) return std::string("no session bus");
    entries_.erase({e.service, e.account});
    calls_.push_back("remove");
    return std::nullopt;
}

void FakeKeychain::set_unavailable(bool v) {
    std::lock_guard lock(mutex_);
    unavailable_ = v;
}
void FakeKeychain::fail_writes(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    write_failure_ = std::move(text);
}
void FakeKeychain::hold_writes() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}
void FakeKeychain::release() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    changed_.notify_all();
}
void FakeKeychain::wait_until_write_waiting() {
    std::unique_lock lock(mutex_);
    // Needs hold_writes() first: an unheld write sets and clears the flag without letting go of
    // the mutex, so this would never see it.
    changed_.wait(lock, [&] { return write_waiting_; });
}
std::map<std::pair<std::string, std::string>, std::string> FakeKeychain::entries() {
    std::lock_guard lock(mutex_);
    return entries_;
}
std::vector<std::string> FakeKeychain::calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace tarnwick::test
