/*
 * Turns one HTTP request line into a Verdict and builds the page that goes back to the browser.
 * The line is split into words, the second word's query is walked parameter by parameter, and the
 * decoded state has to match before the token is handed over. Nothing is kept between calls, so
 * the caller carries the outcome from judge_request_line to http_answer.
 */
#include "oauth/request.hpp"

#include "base/utf8.hpp"

#include <openssl/crypto.h>

#include <fmt/format.h>

#include <vector>

namespace tarnwick::oauth {
namespace {

// Gives -1 for a character that is no hex digit, so callers test the result before combining
// digits.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_space(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !is_space(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must be equal before
// it runs.
bool same_secret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string page(std::string_view heading, std::string_view sentence) {
    return fmt::format(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tarnwick</title></head>"
        "<body style=\"margin:0;height:100vh;display:flex;align-items:center;justify-content:center;"
        "background:#0a0918;color:#ecebf7;font:15px/1.5 system-ui,-apple-system,sans-serif;text-align:center\">"
        "<div><div style=\"font-size:22px;font-weight:700;color:#a29bfe;margin-bottom:6px\">{}</div>"
        "<div style=\"color:#a9a4c9\">{}</div></div></body></html>",
        heading, sentence);
}

}  // namespace

std::string decode_param(std::string_view raw) {
    std::string bytes;
    bytes.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Both digits must lie inside the input: "%2F" gives 2 * 16 + 15 = 47, a slash, while "%2"
        // at the end and "%zz" are copied as they stand.
        if (raw[i] == '%' && i + 2 < raw.size()) {
            int hi = hex_value(raw[i + 1]), lo = hex_value(raw[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes.push_back(raw[i]);
    }
    return utf8::repaired(bytes);
}

Verdict judge_request_line(std::string_view line, std::string_view expected_state) {
    auto w = words(line);
    if (w.size() < 2) return {};
    Verdict v{.answer = true, .token = std::nullopt};
    std::string_view target = w[1];
    auto q = target.find('?');
    if (q == std::string_view::npos) return v;

    std::optional<std::string> token, state;
    std::string_view query = target.substr(q + 1);
    while (true) {
        auto amp = query.find('&');
        std::string_view param = query.substr(0, amp);
        // The first token that is not empty wins, so "token=&token=ab" yields "ab". For state the
        // first one counts even when empty, and later ones are ignored.
        if (!token && param.starts_with("token=")) {
            std::string value = decode_param(param.substr(6));
            if (!value.empty()) token = std::move(value);
        }
        if (!state && param.starts_with("state=")) state = decode_param(param.substr(6));
        // Tested only after the parameter was read, because the last one has no "&" behind it.
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    if (token && state && same_secret(*state, expected_state)) v.token = std::move(token);
    return v;
}

std::string http_answer(bool signed_in) {
    std::string body = signed_in ? page("Signed in", "You can close this tab and return to Tarnwick.")
                                 : page("Nothing to do here", "This page belongs to the Tarnwick desktop app.");
    // Content-Length counts bytes, which is what size() gives, so it must be taken from the
    // finished body.
    return fmt::format(
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
        body.size(), body);
}

}  // namespace tarnwick::oauth
