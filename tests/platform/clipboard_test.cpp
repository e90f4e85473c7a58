// Without a display there is no clipboard to open, and a test's own
// clipboard takes the desktop's place.
#include "platform/clipboard.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tarnwick::platform {
namespace {

struct SavedEnv {
    std::string name;
    std::optional<std::string> value;
    explicit SavedEnv(std::string n) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) value = v;
        unsetenv(name.c_str());
    }
    ~SavedEnv() {
        if (value) setenv(name.c_str(), value->c_str(), 1);
    }
};

struct Fixed final : Clipboard {
    std::optional<std::vector<std::filesystem::path>> files() override { return {{"/x"}}; }
    std::optional<ClipboardPicture> picture() override { return std::nullopt; }
};

TEST(ClipboardChoice, NoDisplayMeansNoClipboardAndAFakeTakesItsPlace) {
    SavedEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    EXPECT_EQ(clipboard(), nullptr);
    Fixed fake;
    set_clipboard(&fake);
    EXPECT_EQ(clipboard(), &fake);
    set_clipboard(nullptr);
    EXPECT_EQ(clipboard(), nullptr);
}

}  // namespace
}  // namespace tarnwick::platform
