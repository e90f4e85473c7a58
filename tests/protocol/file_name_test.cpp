// File names from the service as shown and as stored: bidirectional controls
// never reach the screen or the disk, control characters show as U+FFFD.
#include "protocol/file_name.hpp"

#include <gtest/gtest.h>

namespace tarnwick::protocol {
namespace {

TEST(FileName, BidiControlsGoAndControlCharactersShow) {
    struct Case {
        std::string from;
        std::string shown;
        std::string plain;
    };
    const Case cases[] = {
        {"report.pdf", "report.pdf", "report.pdf"},
        {"invoice\u202Efdp.exe", "invoicefdp.exe", "invoicefdp.exe"},
        {"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061Cx", "x", "x"},
        {"two\nlines.txt", "two\uFFFDlines.txt", "twolines.txt"},
        {"tab\there\r\x7f\u0085\u2028\u2029.txt", "tab\uFFFDhere\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.txt", "tabhere.txt"},
        {"caf\u00e9 \u05e9\u05dc\u05d5\u05dd.png", "caf\u00e9 \u05e9\u05dc\u05d5\u05dd.png", "caf\u00e9 \u05e9\u05dc\u05d5\u05dd.png"},
        {"cut\xE2\x80", "cut\uFFFD", "cut\uFFFD"},  // ill-formed bytes are repaired, not passed on
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_file_name(c.from), c.shown) << c.from;
        EXPECT_EQ(plain_file_name(c.from), c.plain) << c.from;
    }
}

}  // namespace
}  // namespace tarnwick::protocol
