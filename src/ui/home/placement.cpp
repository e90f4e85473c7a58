/*
 * Turns the dashboard's area and the chosen tab into rectangles for the bar, the phone switch and
 * the cards. The column count is chosen first, because the margin and the bar height depend on it.
 * The bar is placed next, and the cards hang from its lower edge. Cards that the phone layout does
 * not show stay unset, so a caller has to test each optional.
 */
#include "ui/home/placement.hpp"

#include <algorithm>

namespace tarnwick::ui::home {
namespace {

constexpr float k_phone_below = 760;
constexpr float k_three_above = 1180;
constexpr float k_max_width = 1360;
constexpr float k_gap = 18;
constexpr float k_empty_conversations = 236;

}  // namespace

Columns columns_for(float width) {
    if (width < k_phone_below) return Columns::Phone;
    if (width > k_three_above) return Columns::Three;
    return Columns::Two;
}

Placement place(const ImRect& area, std::size_t conversations, app::HomeTab tab) {
    Placement out;
    out.columns = columns_for(area.GetWidth());
    const bool phone = out.columns == Columns::Phone;
    const float m = phone ? 12 : 20;
    out.margin = m;
    const float w = std::min(area.GetWidth(), k_max_width);
    // Past 1360 the content stops growing and is centred: an area 1400 wide gives left = 20 and,
    // with the margin, x0 = 40. The floor drops the half unit that an odd remainder would leave.
    const float left = area.Min.x + std::floor((area.GetWidth() - w) * 0.5f);
    const float x0 = left + m, inner = w - 2 * m;
    out.bar = ImRect({x0, area.Min.y + m}, {x0 + inner, area.Min.y + m + (phone ? 60.f : 66.f)});

    if (phone) {
        const float nav_top = out.bar.Max.y + 12;
        out.nav = ImRect({x0, nav_top}, {x0 + inner, nav_top + 42});
        // The 66 is the switch's 42 with 12 above and 12 below. The max keeps a very short area
        // from turning the card upside down; its height is then zero.
        const ImRect card({x0, out.bar.Max.y + 66}, {x0 + inner, std::max(out.bar.Max.y + 66, area.Max.y - 12)});
        switch (tab) {
            case app::HomeTab::Rooms: out.rooms = card; break;
            case app::HomeTab::Chats: out.conversations = card; break;
            case app::HomeTab::Contacts: out.contacts = card; break;
        }
        return out;
    }

    const float top = out.bar.Max.y + 22;
    // The cards keep at least 300 of height, so in a low window they reach past the area's lower
    // edge.
    const float bottom = std::max(area.Max.y - 20, top + 300);
    if (out.columns == Columns::Three) {
        // The side columns take one share each and the rooms the remaining 1.25: with inner =
        // 1320, s is about 395 and the rooms get about 494.
        const float s = (inner - 2 * k_gap) / 3.25f;
        const float cw = std::max(s, 270.f), kw = std::max(s, 290.f);
        out.conversations = ImRect({x0, top}, {x0 + cw, bottom});
        out.contacts = ImRect({x0 + inner - kw, top}, {x0 + inner, bottom});
        out.rooms = ImRect({x0 + cw + k_gap, top}, {x0 + inner - kw - k_gap, bottom});
        return out;
    }
    const float lw = std::max((inner - k_gap) / 2.2f, 280.f);
    const float n = static_cast<float>(std::max<std::size_t>(conversations, 1));
    // Empty, the card holds its empty state whole.
    const float least = conversations == 0 ? k_empty_conversations : 150.f;
    // Three conversations ask for 3 * 58 + 86 = 260. That is capped at 55% of the column so the
    // contacts below keep their part, then raised to `least`.
    const float hc = std::max(std::min(n * 58 + 86, 0.55f * (bottom - top)), least);
    out.conversations = ImRect({x0, top}, {x0 + lw, top + hc});
    out.contacts = ImRect({x0, top + hc + k_gap}, {x0 + lw, bottom});
    out.rooms = ImRect({x0 + lw + k_gap, top}, {x0 + inner, bottom});
    return out;
}

}  // namespace tarnwick::ui::home
