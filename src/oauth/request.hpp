// Reading the browser's request of the sign-in listener: the token and the
// state value from the request line, percent-decoding, and the page sent back.
// Pure functions: no sockets, no threads.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::oauth {

// A "%" with two hex digits becomes that byte; everything else (a lone "%",
// "+") stays; the bytes are then read as UTF-8 with invalid sequences
// replaced by U+FFFD.
std::string decode_param(std::string_view raw);

// What the listener does with one request line.
struct Verdict {
    bool answer = false;               // false: close without an answer
    std::optional<std::string> token;  // present: the sign-in is done
};

// `expected_state` is compared in constant time; a token counts only when the
// request's state equals it in full.
Verdict judge_request_line(std::string_view line, std::string_view expected_state);

// The full HTTP answer: "Signed in" when `signed_in`, "Nothing to do here"
// otherwise.
std::string http_answer(bool signed_in);

}  // namespace tarnwick::oauth
