/*
 * Tests the parts of the sign-in exchange that need no socket: judging a request line against the
 * expected state, and building the page sent back. A verdict says separately whether to answer at
 * all and which token, if any, was accepted.
 */
#include "oauth/request.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarnwick::oauth {
namespace {

// Starts with "0", so the row that writes its first character as %30 decodes to exactly this
// value.
const std::string S = "0123456789abcdef0123456789abcdef";

TEST(OAuthRequest, RequestLineTable) {
    struct Case {
        const char* what;
        std::string line;
        bool answer;
        std::optional<std::string> token;
    };
    // Only a line with fewer than two words gets no answer; a wrong state still gets one, but
    // without a token. The first state decides even if a right one follows, whereas empty tokens
    // are skipped until one has text. Broken escapes such as "%zb" stay as typed, and "+" is not
    // turned into a space: "%41%6a+c%2F" gives "Aj+c/". UTF-8 is repaired after decoding, so %FF
    // ends up as the replacement character.
    const Case cases[] = {
        {"right state", "GET /?token=abc&state=" + S + " HTTP/1.1\r\n", true, "abc"},
        {"state before token", "GET /cb?state=" + S + "&token=abc HTTP/1.1", true, "abc"},
        {"wrong state", "GET /?token=abc&state=" + std::string(32, 'f') + " HTTP/1.1", true, std::nullopt},
        {"missing state", "GET /?token=abc HTTP/1.1", true, std::nullopt},
        {"state is a prefix", "GET /?token=abc&state=" + S.substr(0, 31) + " HTTP/1.1", true, std::nullopt},
        {"state too long", "GET /?token=abc&state=" + S + "0 HTTP/1.1", true, std::nullopt},
        {"first state wins", "GET /?token=abc&state=x&state=" + S + " HTTP/1.1", true, std::nullopt},
        {"encoded state", "GET /?token=abc&state=%30" + S.substr(1) + " HTTP/1.1", true, "abc"},
        {"empty then non-empty token", "GET /?token=&token=xyz&state=" + S + " HTTP/1.1", true, "xyz"},
        {"only empty token", "GET /?token=&state=" + S + " HTTP/1.1", true, std::nullopt},
        {"name must start the parameter", "GET /?xtoken=abc&state=" + S + " HTTP/1.1", true, std::nullopt},
        {"percent with a non-hex letter", "GET /?token=a%zb&state=" + S + " HTTP/1.1", true, "a%zb"},
        {"percent at the end", "GET /?token=ab%4&state=" + S + " HTTP/1.1", true, "ab%4"},
        {"escapes either case, plus kept", "GET /?token=%41%6a+c%2F&state=" + S + " HTTP/1.1", true, "Aj+c/"},
        {"invalid UTF-8 replaced", "GET /?token=a%FFb&state=" + S + " HTTP/1.1", true, "a\xEF\xBF\xBD" "b"},
        {"encoded UTF-8 kept", "GET /?token=%C3%A9&state=" + S + " HTTP/1.1", true, "\xC3\xA9"},
        {"no question mark", "GET /callback HTTP/1.1", true, std::nullopt},
        {"method not examined", "POST /?token=abc&state=" + S, true, "abc"},
        {"one word", "GET\r\n", false, std::nullopt},
        {"empty line", "", false, std::nullopt},
    };
    for (const auto& c : cases) {
        Verdict v = judge_request_line(c.line, S);
        EXPECT_EQ(v.answer, c.answer) << c.what;
        // Compares optionals, so an empty token would not pass for a missing one.
        EXPECT_EQ(v.token, c.token) << c.what;
    }
}

TEST(OAuthRequest, AnswerCarriesExactLengthAndThePage) {
    for (bool signed_in : {true, false}) {
        std::string a = http_answer(signed_in);
        auto head_end = a.find("\r\n\r\n");
        ASSERT_NE(head_end, std::string::npos);
        // The blank line that ends the headers is four bytes long, and the body starts right
        // behind it.
        std::string body = a.substr(head_end + 4);
        // The whole head is compared, so an added or reordered header fails here. Content-Length
        // must give the body's size in bytes; if it were too large, a browser would wait for more.
        // Both pages carry status 200.
        EXPECT_TRUE(a.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n"));
        EXPECT_TRUE(body.starts_with("<!DOCTYPE html>"));
        EXPECT_NE(body.find("<title>Tarnwick</title>"), std::string::npos);
        EXPECT_EQ(body.find('\n'), std::string::npos) << "one line";
        // Each page is recognised by its heading and its sentence; the listener's tests look for
        // the same headings.
        if (signed_in) {
            EXPECT_NE(body.find("Signed in"), std::string::npos);
            EXPECT_NE(body.find("You can close this tab and return to Tarnwick."), std::string::npos);
        } else {
            EXPECT_NE(body.find("Nothing to do here"), std::string::npos);
            EXPECT_NE(body.find("This page belongs to the Tarnwick desktop app."), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace tarnwick::oauth
