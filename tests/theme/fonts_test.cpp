#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <set>

#include "base/assets.hpp"

#include "theme/font_chain.hpp"
#include "theme/fonts.hpp"
#include "theme/text.hpp"
#include "theme/theme.hpp"

namespace tarnwick::theme {
namespace {

// A headless context with the real fonts installed; no renderer.
struct Fonts {
    Fonts() {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {800, 600};
        io.DeltaTime = 1.f / 60;
        apply();
    }
    ~Fonts() {
        ImGui::DestroyContext();
        fonts().reset();
    }
};

TEST(FontWeights, SnapToTheNearestNamedInstance) {
    struct Row {
        int weight, snapped;
    };
    for (const Row& r : {Row{400, 400}, Row{449, 400}, Row{450, 500}, Row{650, 700}, Row{800, 800}, Row{50, 100},
                         Row{1000, 900}, Row{-3, 100}}) {
        EXPECT_EQ(snap_weight(r.weight), r.snapped) << r.weight;
        EXPECT_EQ(inter_face_index(r.weight), (r.snapped / 100) << 16) << r.weight;
    }
}

TEST(FontCache, BakesBetweenFramesAndStandsInMeanwhile) {
    Fonts ctx;
    ImGuiIO& io = ImGui::GetIO();
    ASSERT_NE(io.FontDefault, nullptr);
    EXPECT_STREQ(io.FontDefault->GetDebugName(), "Inter 400 15.0px");
    EXPECT_FALSE(fonts().pending());

    const auto gen = fonts().generation();
    ImGui::NewFrame();
    ImFont* stand_in = fonts().find({13.5f, 800, false});
    EXPECT_NE(stand_in, nullptr);
    EXPECT_TRUE(fonts().pending());
    EXPECT_TRUE(io.Fonts->Locked) << "nothing is baked while the frame runs";
    EXPECT_EQ(fonts().generation(), gen);
    ImGui::EndFrame();

    EXPECT_TRUE(fonts().between_frames());
    EXPECT_FALSE(fonts().pending());
    EXPECT_GT(fonts().generation(), gen);
    ImFont* baked = fonts().find({13.5f, 800, false});
    EXPECT_NE(baked, stand_in);
    EXPECT_STREQ(baked->GetDebugName(), "Inter 800 13.5px");
    // 13.4 points round to the same half pixel; 820 snaps to 800.
    EXPECT_EQ(fonts().find({13.4f, 820, false}), baked);
    EXPECT_FALSE(fonts().pending());
    // Italics is its own face.
    EXPECT_NE(fonts().bake({13.5f, 800, true}), baked);
    EXPECT_FALSE(fonts().between_frames()) << "nothing new to bake";
}

TEST(FontCache, HeavierWeightsLayOutWider) {
    Fonts ctx;
    fonts().bake({15, 400, false});
    fonts().bake({15, 600, false});
    fonts().bake({15, 800, false});
    auto width = [](int w) { return layout(job("Hello world, weights differ", WHITE, 15, w), font_metrics()).width; };
    const float w400 = width(400), w600 = width(600), w800 = width(800);
    EXPECT_GT(w400, 100);
    EXPECT_GT(w600, w400);
    EXPECT_GT(w800, w600);
    // Sizes scale the advances.
    const float at30 = layout(job("Hello world, weights differ", WHITE, 30, 400), font_metrics()).width;
    EXPECT_NEAR(at30, 2 * w400, w400 * 0.05);
}

TEST(FontCache, AdvancesStayUnroundedAcrossRebuilds) {
    Fonts ctx;
    ImFont* f = fonts().bake({15, 400, false});
    const float m = f->FindGlyph(U'M')->AdvanceX;
    EXPECT_NE(m, std::round(m)) << "whole-pixel advances: the outlines' own were not put back";
    EXPECT_FLOAT_EQ(f->IndexAdvanceX[U'M'], m);
    fonts().bake({21, 500, false});  // rebuilds every face
    EXPECT_FLOAT_EQ(f->FindGlyph(U'M')->AdvanceX, m);
    EXPECT_FLOAT_EQ(f->IndexAdvanceX[U'M'], m);
    EXPECT_FLOAT_EQ(f->FindGlyph(U'\t')->AdvanceX, 4 * f->FindGlyph(U' ')->AdvanceX);
}

// Symbols and the less common scripts are baked once some text uses them:
// into every face, Inter's own glyphs first, the fallback's for what Inter lacks.
TEST(FontCache, GlyphsBeyondTheFirstBlocksAreBakedOnceTextUsesThem) {
    Fonts ctx;
    ImFont* f = fonts().bake({15, 400, false});
    ImFont* bold = fonts().bake({18, 700, false});
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->FindGlyphNoFallback(U'A'), nullptr);
    EXPECT_NE(f->FindGlyphNoFallback(U'\u00e9'), nullptr);
    const char32_t later[] = {0x265E /* chess knight, fallback */, 0x2713 /* check mark, fallback */,
                              0x2190 /* left arrow, Inter */, 0x0416 /* Cyrillic Zhe, Inter */};
    for (char32_t c : later) EXPECT_EQ(f->FindGlyphNoFallback(c), nullptr) << std::hex << static_cast<unsigned>(c) << " baked before use";

    const auto gen = fonts().generation();
    layout(job("Knight \u265E, done \u2713, back \u2190, \u0416", WHITE, 15, 400), font_metrics());
    EXPECT_TRUE(fonts().pending()) << "glyphs no face has are noted";
    EXPECT_TRUE(fonts().between_frames());
    EXPECT_GT(fonts().generation(), gen) << "text laid out with boxes is laid out again";
    for (ImFont* face : {f, bold})
        for (char32_t c : later) {
            const ImFontGlyph* g = face->FindGlyphNoFallback(c);
            ASSERT_NE(g, nullptr) << std::hex << static_cast<unsigned>(c);
            EXPECT_TRUE(g->Visible) << std::hex << static_cast<unsigned>(c);
            EXPECT_GT(g->AdvanceX, 3) << std::hex << static_cast<unsigned>(c);
        }
    // Inter's own arrow keeps Inter's unrounded advance; the fallback's are whole pixels.
    EXPECT_NE(f->FindGlyph(0x2190)->AdvanceX, std::round(f->FindGlyph(0x2190)->AdvanceX));

    // Laid out again, nothing new is wanted; a character no font has is asked for once.
    layout(job("Knight \u265E again", WHITE, 15, 400), font_metrics());
    EXPECT_FALSE(fonts().pending());
    layout(job("\u2FFF", WHITE, 15, 400), font_metrics());  // unassigned, beyond every block baked
    EXPECT_FALSE(fonts().pending()) << "characters outside the known blocks never cause a bake";
    // A face baked later has them from the start.
    ImFont* later_face = fonts().bake({11, 500, false});
    EXPECT_NE(later_face->FindGlyphNoFallback(0x265E), nullptr);
}

// Hebrew, Arabic (in the joined forms right-to-left layout draws) and
// Japanese come from the fallback chain, each glyph baked once text uses
// it; text in Latin alone maps no fallback face.
TEST(FontCache, ScriptsComeFromTheFallbackChainOnceTextUsesThem) {
    chain::test::use_fontconfig(false);  // the listed faces only: what else is installed does not matter
    Fonts ctx;
    ImFont* f = fonts().bake({15, 400, false});
    ImFont* bold = fonts().bake({18, 700, false});
    ASSERT_NE(f, nullptr);
    const std::size_t mapped = chain::test::mapped_faces();
    layout(job("Plain text, caf\u00e9 \u2014 na\u00efve", WHITE, 15, 400), font_metrics());
    EXPECT_FALSE(fonts().pending());
    EXPECT_EQ(chain::test::mapped_faces(), mapped) << "Latin text mapped a fallback face";

    struct Sample {
        char32_t c;
        const char* face;  // part of the file name of the face that has it
    };
    const Sample samples[] = {{0x05E9, "Hebrew"}, {0x05DC, "Hebrew"}, {0xFEE3, "Arabic"}, {0xFE8E, "Arabic"},
                              {0x65E5, "CJK"},    {0x8A9E, "CJK"},    {0x3042, "CJK"},    {0xAC00, "CJK"}};
    for (const Sample& s : samples) EXPECT_EQ(f->FindGlyphNoFallback(s.c), nullptr) << std::hex << static_cast<unsigned>(s.c);
    layout(job("\u05e9\u05dc\u05d5\u05dd \ufee3\ufe8e \u65e5\u672c\u8a9e \u3042 \uac00", WHITE, 15, 400), font_metrics());
    EXPECT_TRUE(fonts().pending());
    EXPECT_TRUE(fonts().between_frames());
    for (const Sample& s : samples) {
        const auto face = chain::face_for(s.c);
        ASSERT_TRUE(face) << std::hex << static_cast<unsigned>(s.c);
        EXPECT_NE(chain::describe(*face).find(s.face), std::string::npos)
            << std::hex << static_cast<unsigned>(s.c) << " from " << chain::describe(*face);
        for (ImFont* font : {f, bold}) {
            const ImFontGlyph* g = font->FindGlyphNoFallback(s.c);
            ASSERT_NE(g, nullptr) << std::hex << static_cast<unsigned>(s.c);
            EXPECT_TRUE(g->Visible) << std::hex << static_cast<unsigned>(s.c);
        }
    }
    // Sized to Inter's em, not squeezed into its line box: an ideograph is
    // about one em wide, as wide as Inter's "M" or wider.
    EXPECT_GE(f->FindGlyph(0x65E5)->AdvanceX, f->FindGlyph(U'M')->AdvanceX);
    EXPECT_LE(f->FindGlyph(0x65E5)->AdvanceX, f->FontSize);
    // Nothing is asked for again; a character no face has never causes a bake.
    layout(job("\u05e9\u05dc\u05d5\u05dd \u65e5", WHITE, 15, 400), font_metrics());
    layout(job("\U000E0100\U0010FFFD", WHITE, 15, 400), font_metrics());
    EXPECT_FALSE(fonts().pending());
    chain::test::use_fontconfig(true);
}

// A character none of the listed faces has is looked for among every
// installed font: Ethiopic is in Debian's Noto set, not in the list.
TEST(FontCache, AnyInstalledFontServesTheRest) {
    Fonts ctx;
    chain::test::use_fontconfig(true);
    ImFont* f = fonts().bake({15, 400, false});
    layout(job("\u1230\u120b\u121d", WHITE, 15, 400), font_metrics());  // selam, in Ge'ez script
    ASSERT_TRUE(chain::face_for(0x1230)) << "no installed font has Ethiopic";
    EXPECT_TRUE(fonts().between_frames());
    const ImFontGlyph* g = f->FindGlyphNoFallback(0x1230);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Visible);
}

TEST(FontCache, EveryFaceReadsOneCopyOfEachFontFile) {
    Fonts ctx;
    for (const FontSpec& s : {FontSpec{12, 400, false}, FontSpec{18, 700, false}, FontSpec{13, 400, true}})
        fonts().bake(s);
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ASSERT_GE(atlas.ConfigData.Size, 7);
    std::set<const void*> copies;
    for (const ImFontConfig& c : atlas.ConfigData) {
        copies.insert(c.FontData);
        EXPECT_FALSE(c.FontDataOwnedByAtlas) << c.Name << ": the atlas would free the shared bytes";
    }
    EXPECT_LE(copies.size(), 2u) << "Inter and the symbol fallback, once each";
    EXPECT_TRUE(copies.count(assets::bytes("inter_variable").data())) << "Inter is read where it is embedded";
}

TEST(FontCache, ANewContextStartsAfresh) {
    {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        apply();
        fonts().bake({11, 700, false});
        const auto before = fonts().generation();
        ImGui::DestroyContext();
        EXPECT_GT(fonts().generation(), before) << "the closing context's fonts were not forgotten";
    }
    Fonts again;
    ImGui::NewFrame();
    fonts().find({11, 700, false});
    EXPECT_TRUE(fonts().pending()) << "fonts of a destroyed atlas are never handed out";
    ImGui::EndFrame();
}

}  // namespace
}  // namespace tarnwick::theme
