// Token store over platform::keychain(); the ordered writer thread.
#include "config/token_store.hpp"

#include "base/log.hpp"
#include "platform/keychain.hpp"
#include "base/thread_name.hpp"

namespace tarnwick::config::token_store {

namespace {

const platform::KeychainEntry& entry() {
    static const platform::KeychainEntry e{"Tarnwick", "session-token"};
    return e;
}

auto logger() { return log::get("config::token_store"); }

}  // namespace

std::optional<std::string> load() {
    auto r = platform::keychain().read(entry());
    using K = platform::KeychainRead::Kind;
    if (r.kind == K::unavailable) logger()->info("no keyring to read the session token from: {}", r.error);
    if (r.kind != K::found || r.secret.empty()) return std::nullopt;
    return std::move(r.secret);
}

void save(const std::string& token) {
    if (auto failure = platform::keychain().write(entry(), token))
        logger()->warn("could not store the session token: {}", *failure);
}

void clear() { (void)platform::keychain().remove(entry()); }

// thread_ is declared last in the class, so the mutex, the conditions and the queue exist before
// run() starts to use them.
Writer::Writer() : thread_([this] { run(); }) {}

Writer::~Writer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so run() cannot test it just before and then miss the wake-up.
        // Queued jobs still get done, since run() returns only on an empty queue.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Writer::save(std::string token) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{std::move(token)});
    }
    wake_.notify_all();
}

void Writer::clear() {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{std::nullopt});
    }
    wake_.notify_all();
}

void Writer::flush() {
    std::unique_lock lock(mutex_);
    // busy_ is needed besides the queue because run() takes a job out before doing it. Jobs other
    // threads add during the wait are waited for too.
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

void Writer::run() {
    name_this_thread("tarnwick-token-save");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and everything is done
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // The store may block, so it is called without the lock, and save() and clear() can go on
        // queueing meanwhile.
        lock.unlock();
        // The qualified names matter: inside the class, plain save() or clear() would mean the
        // members and queue the job again.
        if (job.token) token_store::save(*job.token);
        else token_store::clear();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace tarnwick::config::token_store
