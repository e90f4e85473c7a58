// The session token in the desktop's credential store (one entry, service
// "Tarnwick", account "session-token"). Never written anywhere else, never
// logged. Every call blocks while the store answers and never fails towards
// the caller: no store means "no token".
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tarnwick::config::token_store {

// The stored token; nothing when absent, empty or unreadable.
std::optional<std::string> load();
// Stores the token, replacing an earlier one; a failure is one warning.
void save(const std::string& token);
// Deletes the entry; failures (no entry included) are ignored.
void clear();

// Runs saves and clears one after another on the thread
// "tarnwick-token-save", in the order they were asked for, so a sign-out
// queued after a sign-in always wins. Destruction finishes what is queued.
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void save(std::string token);
    void clear();
    // Blocks until everything queued so far is done (tests, shutdown).
    void flush();

private:
    struct Job {
        std::optional<std::string> token;  // nothing: clear
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tarnwick::config::token_store
