/*
 * Gives items their screen rectangles, either from the window's own cursor or from the innermost
 * row on a stack kept in the kit's state. While a row is open, each item moves only that row's
 * cursor; the window moves on once, when the outermost row ends. A nested row takes its origin
 * from its parent and is entered there as a single item when it ends. Columns have a stack of
 * their own and work by narrowing the window's content rectangles for a while, so begin and end
 * calls must pair up, innermost first.
 */
#include "kit/layout.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/context.hpp"
#include "kit/memory.hpp"
#include "base/repaint.hpp"

namespace tarnwick::ui::kit {
namespace {

// Places one item and advances the row. The row's cursor stays at the edge of the last item, and
// the gap is added only when another item follows, so no trailing gap enters the used width.
ImRect place_in_row(detail::RowState& row, ImVec2 size) {
    const bool first = row.items == 0;
    const auto layout = static_cast<RowLayout>(row.layout);
    ImVec2 at;
    if (layout == RowLayout::RightToLeft) {
        // With the right edge at 300 and spacing 8, items 50 and 40 wide start at 250 and 202.
        if (!first) row.cursor.x -= row.spacing;
        at = {row.cursor.x - size.x, row.cursor.y};
        row.cursor.x = at.x;
    } else {
        float x = first ? row.cursor.x : row.cursor.x + row.spacing;
        // The first item of a row does not wrap, so one wider than the row overflows to the right
        // instead of leaving an empty line above it.
        if (layout == RowLayout::Wrapping && !first && x + size.x > row.bounds.Max.x) {
            // New line, below the tallest item of this one.
            row.cursor = {row.bounds.Min.x, row.cursor.y + row.line_height + ImGui::GetStyle().ItemSpacing.y};
            row.line_height = 0;
            x = row.bounds.Min.x;
        }
        // The centring offset goes into the position but not into the cursor; otherwise used_width
        // would include it and the next frame's centring would be wrong.
        at = {x + row.offset, row.cursor.y};
        row.cursor.x = x + size.x;
    }
    // An item 20 high in a row 32 high sits 6 below the top; one taller than the row sticks out
    // above and below. Wrapping rows are left out because this would put all their lines at the
    // same height.
    if (row.bounds.GetHeight() > 0 && layout != RowLayout::Wrapping)
        at.y = row.bounds.Min.y + std::round((row.bounds.GetHeight() - size.y) * 0.5f);
    row.line_height = std::max(row.line_height, size.y);
    ImRect r(at, {at.x + size.x, at.y + size.y});
    // The first item sets the maximum outright, so the field's initial value has no part in it.
    row.max = first ? r.Max : ImMax(row.max, r.Max);
    row.used_width = std::max(row.used_width, std::abs(row.cursor.x - (layout == RowLayout::RightToLeft
                                                                          ? row.bounds.Max.x
                                                                          : row.bounds.Min.x)));
    ++row.items;
    return r;
}

}  // namespace

ImRect allocate(ImVec2 size) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    auto& rows = detail::kit().rows;
    if (!rows.empty()) {
        ImRect r = place_in_row(rows.back(), size);
        // ItemSize is not called here, so the window's cursor does not move down per item; the
        // content extent must be raised by hand for scrolling and auto-sizing to see the item.
        window->DC.CursorMaxPos = ImMax(window->DC.CursorMaxPos, r.Max);
        // Dear ImGui widgets that follow draw where the row put the item.
        window->DC.CursorPos = r.Min;
        return r;
    }
    ImRect r(window->DC.CursorPos, {window->DC.CursorPos.x + size.x, window->DC.CursorPos.y + size.y});
    ImGui::ItemSize(size);
    return r;
}

ImVec2 available() {
    auto& rows = detail::kit().rows;
    if (!rows.empty()) {
        const auto& row = rows.back();
        // The gap before the next item is not taken off here; begin_row subtracts it itself.
        float w = static_cast<RowLayout>(row.layout) == RowLayout::RightToLeft ? row.cursor.x - row.bounds.Min.x
                                                                                : row.bounds.Max.x - row.cursor.x;
        float h = row.bounds.GetHeight() > 0 ? row.bounds.GetHeight() : ImGui::GetContentRegionAvail().y;
        return {std::max(0.f, w), h};
    }
    return ImGui::GetContentRegionAvail();
}

void space(float points) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    auto& rows = detail::kit().rows;
    if (!rows.empty()) {
        auto& row = rows.back();
        // Inside a row the gap runs along the row's direction. It counts towards the used width
        // only once another item is placed after it.
        row.cursor.x += static_cast<RowLayout>(row.layout) == RowLayout::RightToLeft ? -points : points;
        return;
    }
    window->DC.CursorPos.y += points;
}

void begin_row(Id id, RowLayout layout, const RowOptions& options) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    auto& k = detail::kit();
    ImVec2 origin = window->DC.CursorPos;
    float width = options.width >= 0 ? options.width : available().x;
    if (!k.rows.empty()) {
        // A nested row starts where the enclosing row's next item would.
        const auto& parent = k.rows.back();
        // In a parent 300 wide holding one item of 50, with spacing 8, 250 is left and the nested
        // row gets 242.
        const bool first = parent.items == 0;
        // The space left in the parent, less the gap before this item.
        if (options.width < 0 && !first) width = std::max(0.f, width - parent.spacing);
        if (static_cast<RowLayout>(parent.layout) == RowLayout::RightToLeft)
            origin = {parent.cursor.x - (first ? 0 : parent.spacing) - width, parent.cursor.y};
        else
            origin = {(first ? parent.cursor.x : parent.cursor.x + parent.spacing) + parent.offset, parent.cursor.y};
    }
    detail::RowState row;
    row.id = id;
    row.layout = static_cast<int>(layout);
    row.spacing = options.spacing >= 0 ? options.spacing : ImGui::GetStyle().ItemSpacing.x;
    row.bounds = ImRect(origin, {origin.x + width, origin.y + options.height});
    row.cursor = layout == RowLayout::RightToLeft ? ImVec2(row.bounds.Max.x, origin.y) : origin;
    if (layout == RowLayout::Centred) {
        // Items are placed before their total width is known, so last frame's width is used: 100
        // in a row of 300 gives an offset of 100. With nothing remembered the items start at the
        // middle, and end_row asks for another frame.
        float last = recall_float(id).value_or(0.f);
        row.offset = std::max(0.f, std::round((width - last) * 0.5f));
    }
    k.rows.push_back(row);
}

ImRect end_row() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    auto& k = detail::kit();
    IM_ASSERT(!k.rows.empty() && "end_row without begin_row");
    detail::RowState row = k.rows.back();
    k.rows.pop_back();
    // The items can make the row higher than asked for, by wrapping or by being tall; an empty row
    // keeps its given height.
    float height = std::max(row.bounds.GetHeight(), row.items > 0 ? row.max.y - row.bounds.Min.y : 0.f);
    ImRect covered = row.bounds;
    covered.Max.y = row.bounds.Min.y + height;
    if (static_cast<RowLayout>(row.layout) == RowLayout::Centred) {
        auto last = recall_float(row.id);
        // Changes of up to half a point are ignored, so tiny differences in width do not keep
        // requesting frames.
        if (!last || std::abs(*last - row.used_width) > 0.5f) {
            remember_float(row.id, row.used_width);
            repaint::request();
        }
    }
    // The row was popped above, so back() is now the parent. The returned position is not needed;
    // the call advances the parent's cursor, line height and item count.
    if (!k.rows.empty()) {
        // Inside another row the nested one is that row's item.
        place_in_row(k.rows.back(), {row.bounds.GetWidth(), height});
        window->DC.CursorMaxPos = ImMax(window->DC.CursorMaxPos, covered.Max);
        return covered;
    }
    // allocate left the cursor at the last item's corner; going back to the row's start makes
    // ItemSize advance by the whole row from its top.
    window->DC.CursorPos = row.bounds.Min;
    ImGui::ItemSize({row.bounds.GetWidth(), height});
    return covered;
}

namespace {

struct ColumnState {
    ImRect content_region, work;
    float right = 0;
};
std::vector<ColumnState>& columns() {
    static std::vector<ColumnState> stack;
    return stack;
}

}  // namespace

void return_cursor(ImVec2 screen_pos) {
    ImGui::SetCursorScreenPos(screen_pos);
    ImGui::GetCurrentWindow()->DC.IsSetPos = false;
}

void begin_column(float left, float width) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Both rectangles are saved before they are narrowed below, since end_column restores them
    // from this copy.
    columns().push_back({window->ContentRegionRect, window->WorkRect, left + width});
    ImGui::SetCursorScreenPos({left, window->DC.CursorPos.y});
    ImGui::BeginGroup();
    // Dear ImGui measures the space left against the content region's right edge.
    window->ContentRegionRect.Max.x = left + width;
    window->WorkRect.Max.x = left + width;
}

ImRect end_column() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    IM_ASSERT(!columns().empty() && "end_column without begin_column");
    const ColumnState c = columns().back();
    columns().pop_back();
    window->ContentRegionRect = c.content_region;
    window->WorkRect = c.work;
    ImGui::EndGroup();
    ImRect r(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // The group is only as wide as its items: a column from 10 with width 200 whose items end at
    // 150 still returns 210 as its right edge, while wider items keep their own extent.
    r.Max.x = std::max(r.Max.x, c.right);
    return r;
}

}  // namespace tarnwick::ui::kit
