// Painting rich text into a draw list: mention pills under the text, the
// signed-in user's pill colour, link underlines and their hover colour, emoji
// pictures once they arrive, single emoji, and one-line previews.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>

#include "rich/layout.hpp"
#include "support/driver.hpp"
#include "support/fake_metrics.hpp"
#include "support/fake_pictures.hpp"
#include "theme/palette.hpp"
#include "kit/colour.hpp"
#include "kit/panels.hpp"

namespace tarnwick::rich {
namespace {

const Style k_style{15, theme::hex(0x111111ff), theme::hex(0x2222ccff), theme::hex(0x333333ff),
                    theme::hex(0x44444444)};

// The box of the shape vertices (glyphs left out) painted in exactly
// `colour`; anti-aliased fringes fade out and are not counted.
std::optional<ImRect> box_of(const ImDrawList& dl, theme::Rgba colour) {
    const ImU32 want = ui::kit::to_draw(colour);
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    std::optional<ImRect> box;
    for (const ImDrawVert& v : dl.VtxBuffer) {
        if (v.col != want) continue;
        const bool picture = v.uv.x == 0 || v.uv.x == 1;  // an image spans 0..1
        if (!picture && (v.uv.x != white.x || v.uv.y != white.y)) continue;
        if (!box) box = ImRect(v.pos, v.pos);
        else box->Add(v.pos);
    }
    return box;
}

bool uses_texture(const ImDrawList& dl, ImTextureID tex) {
    for (const ImDrawCmd& c : dl.CmdBuffer)
        if (c.TextureId == tex && c.ElemCount > 0) return true;
    return false;
}

// Runs `paint` once inside a frame of a headless context with a fresh list.
template <class F>
void in_frame(F paint) {
    test::Driver d;
    d.set_screen([&] {
        ImDrawList dl(ImGui::GetDrawListSharedData());
        dl._ResetForNewFrame();
        // Plain anti-aliasing: every shape vertex uses the white pixel.
        dl.Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill;
        dl.PushClipRectFullScreen();
        dl.PushTextureID(ImGui::GetIO().Fonts->TexID);
        paint(dl);
    });
    d.frame();
}

TEST(RichPaint, PillsSitUnderMentionsInTheirColours) {
    test::FakeMetrics m;
    test::FakePictures pics;
    const auto others = layout_with(m, segments("@Ann", {"Ann"}, "Bo"), k_style, std::nullopt, INFINITY);
    const auto mine = layout_with(m, segments("@Ann", {"Ann"}, "Ann"), k_style, std::nullopt, INFINITY);
    in_frame([&](ImDrawList& dl) {
        others.paint(pics, &dl, k_style, {100, 100}, std::nullopt);
        const auto pill = box_of(dl, k_style.mention_bg);
        ASSERT_TRUE(pill);
        // "@Ann" (36 wide) starts after 3 points of leading air; the pill
        // reaches 3 points beyond it each side, 0.68 x 15 above and below the
        // row's middle; the filled core sits half a pixel inside.
        EXPECT_NEAR(pill->Min.x, 100 + 0.5f, 0.01f);
        EXPECT_NEAR(pill->Max.x, 100 + 3 + 36 + 3 - 0.5f, 0.01f);
        EXPECT_NEAR(pill->GetHeight(), 20.4f - 1, 0.6f);
        EXPECT_NEAR(pill->GetCenter().y, 100 + 11, 0.01f);
    });
    in_frame([&](ImDrawList& dl) {
        mine.paint(pics, &dl, k_style, {0, 0}, std::nullopt);
        EXPECT_FALSE(box_of(dl, k_style.mention_bg));
        EXPECT_TRUE(box_of(dl, theme::active().accent_solid));
    });
}

TEST(RichPaint, LinksAreUnderlinedAndTheUnderlineChangesOnHover) {
    test::FakeMetrics m;
    test::FakePictures pics;
    const auto segs = segments("https://a.co", {}, "");
    struct Case {
        const char* what;
        theme::Rgba link;
        bool hovered;
        theme::Rgba underline;
    } cases[] = {
        {"idle", k_style.link, false, k_style.link},
        {"hovered", k_style.link, true, theme::active().accent_line},
        {"hovered white link", theme::WHITE, true, theme::WHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Style style = k_style;
        style.link = c.link;
        const auto laid = layout_with(m, segs, style, std::nullopt, INFINITY);
        in_frame([&](ImDrawList& dl) {
            const auto hit = laid.paint(pics, &dl, style, {0, 0}, c.hovered ? std::optional(ImVec2{20, 11}) : std::nullopt);
            EXPECT_EQ(hit.has_value(), c.hovered);
            const auto line = box_of(dl, c.underline);
            ASSERT_TRUE(line);
            // y = round(11 + 0.36 x 15 + 2) + 0.5 = 18.5, across the url.
            EXPECT_NEAR(line->GetCenter().y, 18.5f, 0.01f);
            EXPECT_NEAR(line->Min.x, 0, 0.6f);
            EXPECT_NEAR(line->Max.x, 12 * 7.5f, 0.6f);
        });
    }
}

TEST(RichPaint, EmojiPicturesAppearWhenTheyArriveWithoutMovingText) {
    test::FakeMetrics m;
    test::FakePictures pics;
    const auto laid = layout_with(m, segments("a \U0001F44D b", {}, ""), k_style, std::nullopt, INFINITY);
    const auto square = Laid::rects(*laid.galley, 2, 3, {0, 0}).at(0);
    const auto tex = reinterpret_cast<ImTextureID>(std::intptr_t{77});
    in_frame([&](ImDrawList& dl) {
        laid.paint(pics, &dl, k_style, {0, 0}, std::nullopt);
        EXPECT_FALSE(uses_texture(dl, tex));
    });
    ASSERT_FALSE(pics.asked.empty());
    EXPECT_EQ(pics.asked.back(), "/emoji/1f44d.webp");
    pics.arrived["/emoji/1f44d.webp"] = tex;
    in_frame([&](ImDrawList& dl) {
        laid.paint(pics, &dl, k_style, {0, 0}, std::nullopt);
        ASSERT_TRUE(uses_texture(dl, tex));
        // The picture: a 21-point square centred on the placeholder.
        const auto pic = box_of(dl, theme::WHITE);
        ASSERT_TRUE(pic);
        EXPECT_NEAR(pic->GetWidth(), 21, 0.01f);
        EXPECT_NEAR(pic->GetHeight(), 21, 0.01f);
        EXPECT_NEAR(pic->GetCenter().x, (square.x0 + square.x1) / 2, 0.01f);
        EXPECT_NEAR(pic->GetCenter().y, 11, 0.01f);
    });
}

TEST(RichPaint, SingleEmojiAsPictureOrAsText) {
    test::FakePictures pics;
    const auto tex = reinterpret_cast<ImTextureID>(std::intptr_t{78});
    pics.arrived["/emoji/2764.webp"] = tex;
    in_frame([&](ImDrawList& dl) {
        emoji_text(pics, &dl, {10, 10, 42, 42}, "\u2764\uFE0F");
        EXPECT_TRUE(uses_texture(dl, tex));
        const auto before = dl.VtxBuffer.Size;
        emoji_text(pics, &dl, {10, 10, 42, 42}, "A");
        EXPECT_EQ(pics.asked.size(), 1u) << "a letter has no picture to ask for";
        EXPECT_GT(dl.VtxBuffer.Size, before) << "the letter itself is painted";
    });
}

TEST(RichPaint, OneLineAllocatesWhatItShows) {
    test::Driver d({400, 200});
    test::FakePictures pics;
    ui::kit::Response r;
    d.set_screen([&] {
        ui::kit::begin_screen(ui::kit::id_of("screen"));
        r = line(pics, ui::kit::id_of("preview"), "A long preview that cannot fit \U0001F44D", theme::WHITE, 14, 120);
        ui::kit::end_screen();
    });
    d.frames(3);
    const auto* e = d.find(ui::kit::id_of("preview"));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->label.ends_with("\u2026"));
    EXPECT_LE(r.rect.GetWidth(), 120);
    EXPECT_GT(r.rect.GetWidth(), 60);
    EXPECT_EQ(r.rect.GetHeight(), line_height(14));
    d.move_to(r.rect.GetCenter());
    EXPECT_TRUE(r.hovered);
}

}  // namespace
}  // namespace tarnwick::rich
