// Request URLs: path pieces can never change which path is asked for, and
// the origin test that keeps the bearer token at home.
#include "net/urls.hpp"

#include <gtest/gtest.h>

namespace tarnwick::net {
namespace {

TEST(Urls, PathPiecesAreEncodedWhole) {
    // The middle piece holds two slashes and a "..", yet its slashes come out as %2F, so the
    // result still has just the three segments that were passed in.
    EXPECT_EQ(endpoint("http://h:1", {"pm", "db-2/../admin", "history"}), "http://h:1/pm/db-2%2F..%2Fadmin/history");
    // A number is written in decimal with its sign, and the minus needs no escape.
    EXPECT_EQ(endpoint("http://h:1", {"rooms", std::int32_t{-3}}), "http://h:1/rooms/-3");
    // The "&" and "=" inside the first value become %26 and %3D; left bare, they would end the
    // value and start another parameter. Spaces turn into "+", a leading one included.
    EXPECT_EQ(with_query("http://h/x", {{"url", "https://a.test/?b=c&d"}, {"q", " two words"}}),
              "http://h/x?url=https%3A%2F%2Fa.test%2F%3Fb%3Dc%26d&q=+two+words");
}

TEST(Urls, SameOriginComparesSchemeHostAndPort) {
    struct Case {
        const char* url;
        const char* base;
        bool same;
    };
    // A plain prefix comparison would wrongly accept the rows with ".evil.test" and "@evil.test";
    // in the latter the real host follows the "@". A left-out port counts as the scheme's default,
    // 443 or 80. The ftp pair is refused although both sides match.
    const Case cases[] = {
        {"http://127.0.0.1:8080/photos/1", "http://127.0.0.1:8080", true},
        {"HTTP://Chat.Example.test/x", "http://chat.example.test", true},
        {"https://chat.example.test:443/x", "https://chat.example.test", true},
        {"http://chat.example.test:80", "http://chat.example.test/", true},
        {"http://[::1]:9/x", "http://[::1]:9", true},
        {"http://127.0.0.1:8081/x", "http://127.0.0.1:8080", false},
        {"https://chat.example.test/x", "http://chat.example.test", false},
        {"http://chat.example.test.evil.test/x", "http://chat.example.test", false},
        {"http://chat.example.test@evil.test/x", "http://chat.example.test", false},
        {"http://evil.test/?h=http://chat.example.test", "http://chat.example.test", false},
        {"/relative/path", "http://chat.example.test", false},
        {"ftp://chat.example.test/x", "ftp://chat.example.test", false},
    };
    for (auto& c : cases) EXPECT_EQ(same_origin(c.url, c.base), c.same) << c.url << " vs " << c.base;
}

}  // namespace
}  // namespace tarnwick::net
