// A file name from the service as a place on disk: directory parts dropped,
// names that would leave the chosen folder refused, a chosen file kept.
#include "net/save_name.hpp"

#include <gtest/gtest.h>

#include "support/scratch_dir.hpp"

namespace tarnwick::net {
namespace {

TEST(SaveName, DirectoryPartsControlAndBidiCharactersGo) {
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"report.pdf", "report.pdf"},      {"../../etc/passwd", "passwd"}, {"C:\\Users\\a\\x.txt", "x.txt"},
        {"/abs/path/y.png", "y.png"},      {"a\nb\tc.txt", "abc.txt"},     {"..", ""},
        {".", ""},                          {"dir/", ""},                   {"", ""},
        {".hidden", ".hidden"},
        // Bidirectional controls would make the name read otherwise in the dialog.
        {"invoice\u202Efdp.exe", "invoicefdp.exe"},
        {"a\u2066b\u2069\u200Ec\u200F\u061Cd\u202A\u202B\u202C\u202D.txt", "abcd.txt"},
        {"x\u0085y\u2028z\x7f.txt", "xyz.txt"},  // C1, line separator, DEL
        {".\u202E.", ""},
    };
    for (auto& c : cases) EXPECT_EQ(safe_file_name(c.from), c.to) << c.from;
}

TEST(SaveName, TheTargetStaysInTheChosenFolder) {
    test::ScratchDir dir;
    auto file = dir.path / "chosen.bin";
    EXPECT_EQ(*save_target(file, "../../whatever"), file);  // a file the user picked is used as it is
    EXPECT_EQ(*save_target(dir.path, "../../x/evil.sh"), dir.path / "evil.sh");
    auto refused = save_target(dir.path, "sub/..");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Could not save: \"sub/..\" is not a usable file name");

    // A link planted in the folder does not carry the write elsewhere.
    std::filesystem::create_symlink(dir.path / "elsewhere", dir.path / "link.txt");
    auto linked = save_target(dir.path, "link.txt");
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error(), "Could not save: \"link.txt\" would leave the chosen folder");
}

}  // namespace
}  // namespace tarnwick::net
