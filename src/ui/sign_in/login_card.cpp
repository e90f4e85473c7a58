/*
 * Lays out the signed-out cards and the rows they share, in immediate mode. `login_card` takes its
 * measures from the available area, runs the caller's content in a column and paints the frame
 * behind it once the height is known. `banner` uses the same order: reserve a paint slot, lay out
 * the text, then fill the slot. The centring helpers move the cursor from where it stands, so they
 * are called right before the item they place.
 */
#include "ui/sign_in/login_card.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/sign_in/brand_tile.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/paint_slot.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"
#include "kit/widget_log.hpp"
#include "ui/link.hpp"

namespace tarnwick::ui {
namespace {

constexpr float k_card_radius = 22;
constexpr float k_below_card = 30;

// Rounds to the nearest 1/32 of a point: 57.6 becomes 57.59375.
float snap(float v) { return std::round(v * 32.f) / 32.f; }

// The colour is a placeholder, since the width alone is read. The weight is fixed at 400, so text
// drawn at another weight needs its own measuring.
float text_width(std::string_view text, float size) {
    return theme::layout_cached(theme::job(text, theme::WHITE, size, 400))->width;
}

void paint_card(ImDrawList* dl, const ImRect& r) {
    const theme::Palette& p = theme::active();
    ImRect moved = r;
    moved.Translate({0, 18});
    kit::shadow(dl, moved, k_card_radius, p.shadow, 50);
    // The window colour goes under the surface colour, so the shadow cannot show through a
    // translucent surface.
    kit::fill_rect(dl, r, k_card_radius, p.window_bg);
    kit::fill_rect(dl, r, k_card_radius, p.surface);
    kit::stroke_inside(dl, r, k_card_radius, 1, p.border);
}

}  // namespace

// An area of 1000 x 720 gives a card 400 wide with 34 at each side, so 332 for the content,
// starting 57.59375 down. At 600 wide the narrow values apply: still 400 wide, but with 22 at each
// side and 356 for the content. Widths stop at zero for tiny areas.
CardMeasures card_measures(float width, float height) {
    CardMeasures m;
    m.narrow = width < 640;
    m.width = std::max(0.f, std::min(width - (m.narrow ? 32.f : 48.f), 400.f));
    m.above = m.narrow ? 28.f : snap(std::max(0.08f * height, 24.f));
    m.side = m.narrow ? 22.f : 34.f;
    m.top = m.narrow ? 28.f : 36.f;
    m.content = std::max(0.f, m.width - 2 * m.side);
    return m;
}

// The content runs during this call, so lambdas passed in may capture locals by reference. The
// card's height comes from the finished column, which is why its background is painted last
// through a slot reserved first.
void login_card(kit::Id id, const std::function<void(float)>& content) {
    const ImVec2 avail = kit::available();
    const CardMeasures m = card_measures(avail.x, avail.y);
    kit::begin_scroll(id);
    // Available width is read again here, because inside the scroll area it may differ from the
    // one measured before.
    const float left = ImGui::GetCursorScreenPos().x + std::max(0.f, std::round((kit::available().x - m.width) * 0.5f));
    kit::space(m.above);
    const float top = ImGui::GetCursorScreenPos().y;
    // Must come before the content: the slot keeps the card's place in the draw list beneath what
    // the content draws.
    const kit::PaintSlot slot = kit::reserve_paint(ImGui::GetWindowDrawList());
    ImGui::SetCursorScreenPos({left + m.side, top + m.top});
    kit::begin_column(left + m.side, m.content);
    content(m.content);
    const ImRect inner = kit::end_column();
    const ImRect card({left, top}, {left + m.width, inner.Max.y + m.top});
    kit::fill_paint(slot, [&](ImDrawList* dl) { paint_card(dl, card); });
    // Logged, so what floats over the screen (a notice) can keep off it.
    kit::log_widget({kit::id_of(id, "card"), kit::Role::Area, "", card});
    // The space below the card is scrolled content too.
    ImGui::SetCursorScreenPos({left, card.Max.y});
    kit::allocate({m.width, k_below_card});
    kit::end_scroll();
}

// The width given to `centre_next` has to equal the tile's size.
void card_title(std::string_view title, float width) {
    centre_next(64);
    brand_tile(64);
    kit::space(18);
    centred_text(title, theme::active().text, 24, width, 700);
}

// Changes x and keeps y. With 332 of room, an item 64 wide moves 134 to the right; an item wider
// than the room stays at the left edge.
void centre_next(float item_width) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const float left = w->DC.CursorPos.x;
    const float room = kit::available().x;
    ImGui::SetCursorScreenPos({left + std::max(0.f, std::round((room - item_width) * 0.5f)), w->DC.CursorPos.y});
}

void centred_text(std::string_view text, kit::Rgba colour, float size, float width, int weight) {
    centre_next(width);
    kit::wrapped_label(text, colour, size, width, weight, true);
}

// The 5 in the total is the row's own gap between prompt and link. The row's id comes from
// `link_text`, so two footers in the same id scope need different link texts.
bool footer_line(std::string_view prompt, std::string_view link_text, float width) {
    const theme::Palette& p = theme::active();
    const float total = text_width(prompt, 13.5f) + 5 + text_width(link_text, 13.5f);
    kit::begin_row(kit::id_of(link_text), kit::RowLayout::LeftToRight, {5, 0, width});
    kit::space(snap(std::max((width - total) * 0.5f, 0.f)));
    kit::label(prompt, p.text_faint, 13.5f);
    const bool clicked = link(link_text, 13.5f, p.accent_text);
    kit::end_row();
    return clicked;
}

void or_divider(float width) {
    const theme::Palette& p = theme::active();
    const float word = text_width("or", 12);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // What the word and the gaps on either side of it leave is split between the two rules. With a
    // width of 332, a word of 12 and a spacing of 8, each rule is 152 long.
    const float side = std::max(0.f, (width - word - 2 * spacing) * 0.5f);
    kit::begin_row(kit::id_of("or-divider"), kit::RowLayout::LeftToRight, {-1, 14, width});
    for (int i = 0; i < 2; ++i) {
        const ImRect r = kit::row_item({side, 14});
        // The half point puts a line one point thick on the centre of a pixel row at normal scale,
        // which keeps it sharp.
        const float y = std::floor(r.GetCenter().y) + 0.5f;
        ImGui::GetWindowDrawList()->AddLine({r.Min.x, y}, {r.Max.x, y}, kit::to_draw(p.border), 1);
        if (i == 0) kit::label("or", p.text_faint, 12);
    }
    kit::end_row();
}

// Lays the text out inside the margins first and then paints a box of the resulting height behind
// it.
void banner(std::string_view text, kit::Rgba fill, kit::Rgba ink, int weight) {
    constexpr float k_x = 12, k_y = 9;
    const float width = kit::available().x;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const kit::PaintSlot slot = kit::reserve_paint(ImGui::GetWindowDrawList());
    ImGui::SetCursorScreenPos({at.x + k_x, at.y + k_y});
    kit::begin_column(at.x + k_x, width - 2 * k_x);
    kit::wrapped_label(text, ink, 13.5f, width - 2 * k_x, weight);
    const ImRect inner = kit::end_column();
    const ImRect box(at, {at.x + width, inner.Max.y + k_y});
    kit::fill_paint(slot, [&](ImDrawList* dl) { kit::fill_rect(dl, box, 8, fill); });
    // Back to the starting corner, so that the allocation covers the whole box with its margins
    // and the next item follows below it.
    ImGui::SetCursorScreenPos(at);
    kit::allocate(box.GetSize());
}

}  // namespace tarnwick::ui
