// A reserved place in a draw list, filled after later shapes were drawn,
// comes out behind them.
#include <gtest/gtest.h>

#include <vector>

#include "support/driver.hpp"
#include "kit/paint_slot.hpp"
#include "kit/panels.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

// The x of every drawn triangle's first vertex, in drawing order.
std::vector<float> triangle_xs(const ImDrawList* list) {
    std::vector<float> xs;
    for (const ImDrawCmd& c : list->CmdBuffer) {
        if (c.UserCallback) continue;
        for (unsigned i = 0; i < c.ElemCount; i += 3)
            xs.push_back(list->VtxBuffer[list->IdxBuffer[c.IdxOffset + i] + c.VtxOffset].pos.x);
    }
    return xs;
}

TEST(PaintSlot, FilledLaterButDrawnBehindWhatFollowed) {
    test::Driver d;
    std::vector<float> xs;
    bool fill = true;
    d.set_screen([&] {
        kit::begin_screen(kit::id_of("screen"));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        auto add = [](ImDrawList* l, float x) { l->AddRectFilled({x, 10}, {x + 5, 20}, IM_COL32_WHITE); };
        dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
        add(dl, 100);
        kit::PaintSlot slot = kit::reserve_paint(dl);
        add(dl, 200);
        if (fill) kit::fill_paint(slot, [&](ImDrawList* l) { add(l, 300); });
        add(dl, 400);
        xs = triangle_xs(dl);
        kit::end_screen();
    });
    d.frame();
    EXPECT_EQ(xs, (std::vector<float>{100, 100, 300, 300, 200, 200, 400, 400}));
    fill = false;
    d.frame();
    EXPECT_EQ(xs, (std::vector<float>{100, 100, 200, 200, 400, 400})) << "an unfilled slot draws nothing";
}

}  // namespace
}  // namespace tarnwick
