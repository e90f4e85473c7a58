// The pictures kept between starts: what reads back, what never does (a
// changed source, a damaged or foreign file), and a folder that can't be
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/pixel_store.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::span<const unsigned char> bytes_of(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

pixel_store::Pixels gradient(int w, int h) {
    pixel_store::Pixels p{w, h, {}};
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 4; ++c) p.rgba.push_back(static_cast<unsigned char>(i * 7 + c * 61));
    return p;
}

class PixelStore : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("pixel-store-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        pixel_store::use_folder(folder);
    }
    void TearDown() override {
        pixel_store::use_folder({});
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }
    fs::path only_file() const {
        for (const auto& e : fs::directory_iterator(folder)) return e.path();
        return {};
    }
    fs::path folder;
    const std::string svg = "<svg>one</svg>";
};

TEST_F(PixelStore, APictureKeptReadsBackExactlyForTheSameSourceOnly) {
    EXPECT_FALSE(pixel_store::holds_any());
    EXPECT_FALSE(pixel_store::find("icon-send-24", bytes_of(svg)));
    const auto kept = gradient(24, 24);
    pixel_store::keep("icon-send-24", bytes_of(svg), kept);
    EXPECT_TRUE(pixel_store::holds_any());
    auto back = pixel_store::find("icon-send-24", bytes_of(svg));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 24);
    EXPECT_EQ(back->height, 24);
    EXPECT_EQ(back->rgba, kept.rgba);
    EXPECT_FALSE(pixel_store::find("icon-send-24", bytes_of("<svg>two</svg>"))) << "a changed drawing";
    EXPECT_FALSE(pixel_store::find("icon-send-32", bytes_of(svg))) << "another size";
    for (const char* unfair : {"", "../icon", "icon/send", "icon send"}) {
        pixel_store::keep(unfair, bytes_of(svg), kept);
        EXPECT_FALSE(pixel_store::find(unfair, bytes_of(svg))) << unfair;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(PixelStore, ADamagedFileIsMadeAgainNotRead) {
    pixel_store::keep("icon-x-16", bytes_of(svg), gradient(16, 16));
    const fs::path file = only_file();
    ASSERT_FALSE(file.empty());
    std::string whole;
    {
        std::ifstream in(file, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string wide = whole;
    wide[8] = 17;  // the width no longer matches the pixels that follow
    std::string foreign = whole;
    foreign[0] = 'X';
    std::string dim = whole;
    dim[dim.size() / 2] ^= 0x10;  // one pixel's channel, header and length intact
    std::string last = whole;
    last.back() ^= 0x01;
    for (const Case& c : {Case{"cut short", whole.substr(0, whole.size() - 5)}, Case{"longer", whole + "x"},
                          Case{"another size", wide}, Case{"not ours", foreign}, Case{"empty", ""},
                          Case{"header only", whole.substr(0, 24)}, Case{"a pixel changed", dim},
                          Case{"the last byte changed", last}}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_FALSE(pixel_store::find("icon-x-16", bytes_of(svg))) << c.what;
    }
    pixel_store::keep("icon-x-16", bytes_of(svg), gradient(16, 16));
    EXPECT_TRUE(pixel_store::find("icon-x-16", bytes_of(svg))) << "kept again over the damaged file";
}

TEST_F(PixelStore, NothingIsKeptWithoutAFolderOrWhereItCantBeWritten) {
    pixel_store::keep("icon-x-16", bytes_of(svg), {16, 16, std::vector<unsigned char>(10)});  // pixels of another size
    EXPECT_FALSE(pixel_store::holds_any());
    pixel_store::use_folder({});
    pixel_store::keep("icon-x-16", bytes_of(svg), gradient(16, 16));
    EXPECT_FALSE(pixel_store::find("icon-x-16", bytes_of(svg)));
    EXPECT_FALSE(fs::exists(folder));

    pixel_store::use_folder(folder);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    pixel_store::keep("icon-x-16", bytes_of(svg), gradient(16, 16));  // logged, no more
    if (::geteuid() != 0) {
        EXPECT_FALSE(pixel_store::holds_any());
    }
}

}  // namespace
}  // namespace tarnwick
