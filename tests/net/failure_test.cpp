// The failure-text rule: status texts with their reason phrases, the
// service's "error" text, and the friendly text that replaces only a bare
// status text.
#include "net/failure.hpp"

#include <gtest/gtest.h>

namespace tarnwick::net {
namespace {

// The match is on "HTTP " at the very start, with the space and in capitals. "HTTP" alone and
// "http 500" therefore stay, as does a status further inside a sentence, which already explains
// itself.
TEST(FailureText, SayReplacesOnlyTextsThatStartWithAStatus) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"HTTP 500 Internal Server Error", "Friendly."},
        {"HTTP ", "Friendly."},
        {"HTTP", "HTTP"},
        {"http 500", "http 500"},
        {"Could not reach the server: HTTP 500", "Could not reach the server: HTTP 500"},
        {"Unexpected reply: EOF while parsing", "Unexpected reply: EOF while parsing"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(say(c.text, "Friendly."), c.expected) << c.text;
}

// An empty error text still counts as one and differs from nullopt. A number, an array around the
// object, or a body that is not JSON gives nullopt, with no exception.
TEST(FailureText, ServerErrorTakesOnlyAStringErrorOfAnObject) {
    struct Case {
        const char* body;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {R"({"error":"Room is full."})", "Room is full."},
        {R"({"error":""})", ""},
        {R"({"error":42})", std::nullopt},
        {R"([{"error":"x"}])", std::nullopt},
        {R"({"message":"x"})", std::nullopt},
        {"", std::nullopt},
        {"<html>Bad gateway</html>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(server_error(c.body), c.expected) << c.body;
}

// The body's error text wins when there is one. Otherwise the status and its phrase are used, so
// {"error":7} with 499 falls back to the placeholder for an unknown code.
TEST(FailureText, RefusalsUseTheErrorTextOrTheStatusWithItsPhrase) {
    EXPECT_EQ(refused_text(404, ""), "HTTP 404 Not Found");
    EXPECT_EQ(refused_text(503, "<html/>"), "HTTP 503 Service Unavailable");
    EXPECT_EQ(refused_text(499, R"({"error":7})"), "HTTP 499 <unknown status code>");
    EXPECT_EQ(refused_text(401, R"({"error":"Invalid email or password."})"), "Invalid email or password.");
}

}  // namespace
}  // namespace tarnwick::net
