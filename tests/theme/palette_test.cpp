/*
 * Pins the four palettes to values written out by hand: their colour slots, dark flags, place in
 * the index table and glows. Two tables drive the checks. A slot row reaches its field through a
 * pointer to member, so one row reads the same field in all four palettes, while a glow row
 * belongs to a single palette. Colours are compared exactly, packed by hex_of as 0xRRGGBBAA. A
 * deliberate change to a palette therefore needs the same change here. Only the last test touches
 * shared state, the global ACTIVE, and it puts the old value back.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "theme/palette.hpp"

namespace tarnwick::theme {
namespace {

// The pointer to member is applied as MIDNIGHT.*slot, LIGHT.*slot and so on. The four numbers must
// stay in the order midnight, light, graphite, paper, because the rows are filled by position.
struct SlotRow {
    const char* name;
    Rgba Palette::*slot;
    std::uint32_t midnight, light, graphite, paper;
};

// Every colour slot of every palette, premultiplied as stored.
const SlotRow k_slots[] = {
    {"accent_grad_start", &Palette::accent_grad_start, 0x7b5cffff, 0x6c5ce7ff, 0x3b7be8ff, 0xb0502aff},
    {"accent_grad_end", &Palette::accent_grad_end, 0xa78bffff, 0x8b7bf5ff, 0x5f9bffff, 0xcc6a3bff},
    {"bubble_grad_start", &Palette::bubble_grad_start, 0x3d3489ff, 0x6354deff, 0x24467eff, 0xa9502bff},
    {"bubble_grad_end", &Palette::bubble_grad_end, 0x4c40a6ff, 0x7666ecff, 0x2d5596ff, 0xbd6034ff},
    {"window_bg", &Palette::window_bg, 0x0a0918ff, 0xf3f3f9ff, 0x111215ff, 0xf6f1e7ff},
    {"surface", &Palette::surface, 0x09090909, 0xc7c7c7c7, 0x09090909, 0xcccac6cc},
    {"control_bg", &Palette::control_bg, 0x0e0e0e0e, 0x0202050e, 0x0f0f0f0f, 0x0504010f},
    {"control_hover_bg", &Palette::control_hover_bg, 0x17171717, 0x03030817, 0x18181818, 0x0907021a},
    {"popup_bg", &Palette::popup_bg, 0x15132eff, 0xffffffff, 0x1a1b1fff, 0xfffcf5ff},
    {"float_bg", &Palette::float_bg, 0x1b1838ff, 0xf4f3fbff, 0x212227ff, 0xf8f2e6ff},
    {"text", &Palette::text, 0xecebf7ff, 0x1c1a33ff, 0xe9eaedff, 0x2a241bff},
    {"text_muted", &Palette::text_muted, 0xa9a4c9ff, 0x545072ff, 0xa4a7aeff, 0x685e4eff},
    {"text_faint", &Palette::text_faint, 0x8c88a9ff, 0x68657dff, 0x8d9097ff, 0x6e6659ff},
    {"border", &Palette::border, 0x14141414, 0x04030a1c, 0x14141414, 0x0c080321},
    {"border_strong", &Palette::border_strong, 0x29292929, 0x07061233, 0x29292929, 0x140e0538},
    {"accent_line", &Palette::accent_line, 0x7c6cf0ff, 0x6c5ce7ff, 0x4f8ef7ff, 0xb8562cff},
    {"accent_text", &Palette::accent_text, 0xa29bfeff, 0x5847d4ff, 0x8ab4ffff, 0x9d4823ff},
    {"accent_solid", &Palette::accent_solid, 0x6c5ce7ff, 0x5a4ad8ff, 0x3b7be8ff, 0xa64b25ff},
    {"accent_soft", &Palette::accent_soft, 0x14112729, 0x0e0c1e21, 0x0d172829, 0x180b0621},
    {"accent_wash", &Palette::accent_wash, 0x0d0b181a, 0x08061012, 0x070d1617, 0x0d060312},
    {"accent_glow", &Palette::accent_glow, 0x3e367880, 0x26205159, 0x24406f73, 0x3d1c0e54},
    {"success", &Palette::success, 0x34d399ff, 0x0e9f6eff, 0x34d399ff, 0x2f8a4cff},
    {"success_soft", &Palette::success_soft, 0x08221929, 0x02150e21, 0x08221929, 0x06120a21},
    {"danger", &Palette::danger, 0xfb7185ff, 0xc52446ff, 0xfb7185ff, 0xba3830ff},
    {"danger_soft", &Palette::danger_soft, 0x25111426, 0x1905091c, 0x25111426, 0x1506051c},
    {"warning", &Palette::warning, 0xfbbf24ff, 0x9d5f05ff, 0xfbbf24ff, 0x945e09ff},
    {"warning_soft", &Palette::warning_soft, 0x231b0524, 0x180f011f, 0x231b0524, 0x160e011f},
    {"inset_bg", &Palette::inset_bg, 0x00000038, 0x0202050d, 0x00000038, 0x0504010e},
    {"bar_bg", &Palette::bar_bg, 0x0706108c, 0xb8b8b8b8, 0x0b0b0d9e, 0xc3c0b9c7},
    {"nav_bg", &Palette::nav_bg, 0x080815b3, 0xdbdbdbdb, 0x0d0e10c7, 0xe3e1dae6},
    {"offline", &Palette::offline, 0x4a4666ff, 0xbcb9d2ff, 0x4b4e56ff, 0xcbbfa9ff},
    {"own_link", &Palette::own_link, 0xa29bfeff, 0xffffffff, 0x8ab4ffff, 0xffffffff},
    {"own_mention_bg", &Palette::own_mention_bg, 0x0d0b181a, 0x33333333, 0x070d1617, 0x33333333},
    {"shadow", &Palette::shadow, 0x00000073, 0x06050f29, 0x00000073, 0x0f0a0429},
};

// Stored colours are already multiplied by their alpha, the last byte. Midnight's danger is fb7185
// and its danger_soft has alpha 26, so red is fb x 26/ff = 25 and the slot holds 25111426.
TEST(Palettes, EveryColourSlotHoldsItsValue) {
    // A slot added to the palettes and counted in the constant stops the build until it has a row
    // here. Only the counts are compared, so no slot may be listed twice.
    static_assert(sizeof(k_slots) / sizeof(k_slots[0]) == PALETTE_COLOUR_SLOTS);
    for (const auto& row : k_slots) {
        // The four checks below look the same for every row; the trace puts the slot's name into a
        // failure message.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hex_of(MIDNIGHT.*row.slot), row.midnight);
        EXPECT_EQ(hex_of(LIGHT.*row.slot), row.light);
        EXPECT_EQ(hex_of(GRAPHITE.*row.slot), row.graphite);
        EXPECT_EQ(hex_of(PAPER.*row.slot), row.paper);
    }
}

// The stored theme choice is a bare index, so the order is part of the contract. Addresses are
// compared, not contents: an entry must be the named palette itself, not an equal copy.
TEST(Palettes, DarkFlagsAndIndexOrder) {
    EXPECT_EQ(&PALETTES[0], &MIDNIGHT);
    EXPECT_EQ(&PALETTES[1], &LIGHT);
    EXPECT_EQ(&PALETTES[2], &GRAPHITE);
    EXPECT_EQ(&PALETTES[3], &PAPER);
    EXPECT_TRUE(MIDNIGHT.dark);
    EXPECT_FALSE(LIGHT.dark);
    EXPECT_TRUE(GRAPHITE.dark);
    EXPECT_FALSE(PAPER.dark);
}

// The position is a fraction of the painted rectangle, while width and height are in points. A
// fraction may lie outside 0 to 1, which puts the glow's centre beyond an edge: 1.05 is just past
// the right one.
struct GlowRow {
    const Palette* palette;
    std::size_t index;
    float at_x, at_y, w, h;
    std::uint32_t color;
};

TEST(Palettes, GlowsInPaintOrder) {
    const GlowRow rows[] = {
        {&MIDNIGHT, 0, 0.12f, -0.12f, 1100, 760, 0x1b183538},
        {&MIDNIGHT, 1, 1.05f, 0.04f, 950, 680, 0x0012161a},
        {&MIDNIGHT, 2, 0.50f, 1.20f, 800, 900, 0x0d0b181a},
        {&LIGHT, 0, 0.12f, -0.12f, 1100, 760, 0x120f2224},
        {&LIGHT, 1, 1.05f, 0.04f, 950, 680, 0x000e1114},
        {&GRAPHITE, 0, 0.12f, -0.12f, 1100, 760, 0x080e191a},
        {&GRAPHITE, 1, 1.00f, 1.10f, 900, 800, 0x09090909},
        {&PAPER, 0, 0.10f, -0.10f, 1000, 700, 0x22180e29},
    };
    // The rows below look only at the glows they name, so the counts are what catches an extra
    // one.
    EXPECT_EQ(MIDNIGHT.glows.size(), 3u);
    EXPECT_EQ(LIGHT.glows.size(), 2u);
    EXPECT_EQ(GRAPHITE.glows.size(), 2u);
    EXPECT_EQ(PAPER.glows.size(), 1u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        const Glow& g = r.palette->glows.items[r.index];
        EXPECT_FLOAT_EQ(g.at[0], r.at_x);
        EXPECT_FLOAT_EQ(g.at[1], r.at_y);
        EXPECT_FLOAT_EQ(g.size[0], r.w);
        EXPECT_FLOAT_EQ(g.size[1], r.h);
        EXPECT_EQ(hex_of(g.color), r.color);
    }
}

// Out-of-range values must select some palette rather than read past the table of four, so only
// the low two bits count.
TEST(Palettes, ActiveIndexIsMaskedIntoRange) {
    const auto saved = ACTIVE;
    ACTIVE = 6;  // 6 & 3 = 2
    EXPECT_EQ(&active(), &GRAPHITE);
    // 255 & 3 = 3, the last palette.
    ACTIVE = 255;
    EXPECT_EQ(&active(), &PAPER);
    // EXPECT checks carry on after a failure, so this line is reached either way and later tests
    // see the old palette.
    ACTIVE = saved;
}

}  // namespace
}  // namespace tarnwick::theme
