// Wrong passwords slow down. After a few wrong ones in a row for one account
// (or room) from one address, or many from one address for any, each further
// try must wait, twice as long each time up to a bound; the right password
// clears the account's count. Tries from other addresses are not held up, so
// a guesser cannot lock the owner out.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace local_service {

struct PasswordGuard {
    using Clock = std::chrono::steady_clock;
    size_t free_tries = 5;               // wrong passwords for one thing before tries wait
    size_t free_tries_per_address = 20;  // wrong passwords from one address before its tries wait
    std::chrono::milliseconds first_wait{1000};
    std::chrono::milliseconds longest_wait{60000};
    std::chrono::minutes forgotten_after{15};  // a count with no wrong password for this long starts again

    struct Count {
        size_t wrong = 0;
        Clock::time_point last{};   // the latest wrong password
        Clock::time_point until{};  // no try before this
    };
    std::map<std::string, Count> counts;  // "what@address", and "@address" for the address
};

// How long a try of `what` ("sign-in:1", "room:3") from `address` must wait
// yet, or none when it may be checked now.
std::optional<std::chrono::milliseconds> password_wait(const PasswordGuard& g, const std::string& what,
                                                       const std::string& address);
void note_wrong_password(PasswordGuard& g, const std::string& what, const std::string& address);
void note_right_password(PasswordGuard& g, const std::string& what, const std::string& address);

// "Too many wrong passwords. Try again in N seconds."
std::string password_wait_text(std::chrono::milliseconds wait);

}  // namespace local_service
