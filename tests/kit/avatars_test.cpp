// Avatar colours from the key's UTF-16 units, the initials' text colour by
// luminance, the centred-square crop of round pictures, and the picture
// request of paint_avatar.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/driver.hpp"
#include "kit/avatars.hpp"
#include "kit/panels.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

TEST(AvatarColour, HashOfTheKeysUtf16Units) {
    struct Case {
        const char* key;
        const char* name;
        std::size_t index;
    } cases[] = {
        {"ab", "", 5},                 // 97 x 31 + 98 = 3105
        {"", "ab", 5},                 // the name stands in for an empty key
        {"ab", "zz", 5},               // the name is ignored when there is a key
        {"", "", 0},                   // nothing at all
        {"\U0001F600", "", 9},         // D83D DE00: 55357 x 31 + 56832 = 1772899
        {"\u00e9", "", 3},             // one unit: 233
        {"db-42", "", 5},              // 100 98 45 52 50: 95316525
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::avatar_colour_index(c.key, c.name), c.index) << "key '" << c.key << "' name '" << c.name << "'";
}

TEST(AvatarColour, LongKeysWrapInThirtyTwoBits) {
    // The same sum worked out with explicit wrapping.
    const std::string key = "a-much-longer-key-than-most-with-many-units-0123456789";
    std::uint32_t h = 0;
    for (unsigned char c : key) h = h * 31u + c;
    EXPECT_EQ(kit::avatar_colour_index(key, ""), h % 10u);
}

TEST(AvatarColour, OnlyTheFirstColourGetsWhiteInitials) {
    for (std::size_t i = 0; i < kit::AVATAR_COLOURS.size(); ++i) {
        const kit::Rgba c = kit::AVATAR_COLOURS[i];
        const kit::Rgba want = i == 0 ? kit::k_white : kit::rgba(0x15132eff);
        EXPECT_EQ(kit::initials_colour(c), want) << "colour " << i;
    }
    EXPECT_NEAR(kit::relative_luminance(kit::AVATAR_COLOURS[0]), 0.18f, 0.01f);
    EXPECT_NEAR(kit::relative_luminance(kit::AVATAR_COLOURS[2]), 0.22f, 0.01f);
    EXPECT_NEAR(kit::relative_luminance(kit::AVATAR_COLOURS[6]), 0.55f, 0.01f);
}

TEST(RoundImage, ShowsTheCentredSquare) {
    struct Case {
        ImVec2 size, uv, want;
    } cases[] = {
        {{200, 100}, {0, 0}, {0.25f, 0}},   {{200, 100}, {1, 1}, {0.75f, 1}},
        {{100, 200}, {0, 0}, {0, 0.25f}},   {{100, 100}, {0.3f, 0.7f}, {0.3f, 0.7f}},
        {{200, 100}, {-0.5f, 2}, {0.25f, 1}},  // clamped first
        {{0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}},  // a size of 0 counts as 1
    };
    for (const Case& c : cases) {
        const ImVec2 got = kit::cover_uv(c.uv, c.size);
        EXPECT_NEAR(got.x, c.want.x, 1e-5f);
        EXPECT_NEAR(got.y, c.want.y, 1e-5f);
    }
}

struct FakePictures final : kit::PictureSource {
    std::vector<std::string> requests;
    std::map<std::string, kit::Picture, std::less<>> loaded;
    void request(std::string_view path) override { requests.emplace_back(path); }
    std::optional<kit::Picture> find(std::string_view path) const override {
        auto it = loaded.find(path);
        if (it == loaded.end()) return std::nullopt;
        return it->second;
    }
};

TEST(Avatar, InitialsUntilThePictureArrivesThenThePicture) {
    test::Driver d;
    FakePictures pictures;
    std::optional<std::string> path = "/avatars/7.png";
    int textured = 0;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int cmds = dl->CmdBuffer.Size;
        kit::paint_avatar(pictures, dl, {{10, 10}, {50, 50}}, "db-7", "Ann Lee", path);
        for (int i = std::max(0, cmds - 1); i < dl->CmdBuffer.Size; ++i)
            if (dl->CmdBuffer[i].TextureId == reinterpret_cast<ImTextureID>(std::uintptr_t{77})) ++textured;
        kit::end_screen();
    });
    d.frame();
    ASSERT_FALSE(pictures.requests.empty());
    EXPECT_EQ(pictures.requests[0], "/avatars/7.png");
    EXPECT_EQ(textured, 0);
    pictures.loaded["/avatars/7.png"] = {reinterpret_cast<ImTextureID>(std::uintptr_t{77}), {200, 100}};
    d.frame();
    EXPECT_GT(textured, 0) << "the arrived picture was not painted";
    // Without a path (or an empty one) nothing is asked for.
    pictures.requests.clear();
    path = "";
    d.frame();
    path.reset();
    d.frame();
    EXPECT_TRUE(pictures.requests.empty());
}

}  // namespace
}  // namespace tarnwick
