// Reading upload forms: parts with their names, file names and types, bytes
// kept exactly, and bodies that are not well-formed refused.
#include "multipart.hpp"

#include <gtest/gtest.h>

namespace local_service {
namespace {

const std::string type = "multipart/form-data; boundary=XyZ";

TEST(Multipart, PartsKeepTheirNamesTypesAndBytes) {
    // The explicit length keeps the bytes past the inner NUL; ten covers the nine written
    // characters and the literal's own closing NUL. The `\r\n--Xy` inside breaks off before the Z,
    // so a parser that cuts at a partial delimiter would lose the rest.
    std::string binary("a\r\n--Xy\0b", 10);
    std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"my notes.txt\"\r\n"
                       "Content-Type: text/plain\r\n\r\n" + binary + "\r\n"
                       "--XyZ\r\nContent-Disposition: form-data; name=\"extra\"\r\n\r\nvalue\r\n--XyZ--\r\n";
    auto parts = parse_multipart(type, body);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "file");
    EXPECT_EQ((*parts)[0].filename, "my notes.txt");
    EXPECT_EQ((*parts)[0].content_type, "text/plain");
    EXPECT_EQ((*parts)[0].data, binary);
    EXPECT_EQ(find_part(*parts, "extra")->data, "value");
    EXPECT_EQ(find_part(*parts, "photo"), nullptr);
}

TEST(Multipart, MalformedBodiesAreRefused) {
    // In order: no delimiter anywhere, a part whose closing delimiter never comes, and headers
    // that end before their blank line.
    const std::string cases[] = {
        "no boundary at all",
        "--XyZ\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nnever closed",
        "--XyZ\r\nContent-Disposition: form-data; name=\"f\"",
    };
    for (auto& body : cases) EXPECT_FALSE(parse_multipart(type, body)) << body;
    // Here the content type is at fault: one is no form, the other gives no boundary.
    EXPECT_FALSE(parse_multipart("application/json", "--XyZ--"));
    EXPECT_FALSE(parse_multipart("multipart/form-data", "--XyZ--"));
}

}  // namespace
}  // namespace local_service
