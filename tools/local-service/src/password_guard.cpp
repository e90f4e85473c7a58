/*
 * Keeps two counts of wrong passwords, one for the thing tried together with the address and one
 * for the address alone, and turns a count that has used up its free tries into a time before
 * which no further try may be made. Nothing here blocks: the caller asks password_wait before
 * checking a password and reports the outcome afterwards.
 */
#include "password_guard.hpp"

#include <algorithm>

namespace local_service {
namespace {

using Clock = PasswordGuard::Clock;

std::optional<std::chrono::milliseconds> left(const PasswordGuard& g, const std::string& key, Clock::time_point now) {
    auto it = g.counts.find(key);
    if (it == g.counts.end() || it->second.until <= now) return std::nullopt;
    return std::chrono::ceil<std::chrono::milliseconds>(it->second.until - now);
}

void count(PasswordGuard& g, const std::string& key, size_t free, Clock::time_point now) {
    auto& c = g.counts[key];
    if (now - c.last > g.forgotten_after) c.wrong = 0;
    c.last = now;
    if (++c.wrong < free) return;
    // With 5 free tries and the default waits, the 5th wrong password costs 1 s, the 6th 2 s, the
    // 10th 32 s, and the 11th 60 s instead of 64. The bound of 20 keeps the shift and the product
    // within 64 bits however long the run gets.
    const size_t doublings = std::min<size_t>(c.wrong - free, 20);
    const std::chrono::milliseconds wait = g.first_wait * (int64_t{1} << doublings);
    c.until = now + std::min(g.longest_wait, wait);
}

// Counts whose wait is long over go, so that the table stays small.
void forget_old(PasswordGuard& g, Clock::time_point now) {
    if (g.counts.size() < 4096) return;
    std::erase_if(g.counts, [&](const auto& e) { return now - e.second.last > g.forgotten_after && e.second.until < now; });
}

}  // namespace

std::optional<std::chrono::milliseconds> password_wait(const PasswordGuard& g, const std::string& what,
                                                       const std::string& address) {
    const auto now = Clock::now();
    auto one = left(g, what + "@" + address, now), all = left(g, "@" + address, now);
    if (one && all) return std::max(*one, *all);
    return one ? one : all;
}

void note_wrong_password(PasswordGuard& g, const std::string& what, const std::string& address) {
    const auto now = Clock::now();
    forget_old(g, now);
    count(g, what + "@" + address, g.free_tries, now);
    count(g, "@" + address, g.free_tries_per_address, now);
}

// The count of the address alone stays, so one right password does not reset a run of wrong ones
// against other names.
void note_right_password(PasswordGuard& g, const std::string& what, const std::string& address) {
    g.counts.erase(what + "@" + address);
}

std::string password_wait_text(std::chrono::milliseconds wait) {
    const auto seconds = std::max<long long>(1, (wait.count() + 999) / 1000);
    return "Too many wrong passwords. Try again in " + std::to_string(seconds) + (seconds == 1 ? " second." : " seconds.");
}

}  // namespace local_service
