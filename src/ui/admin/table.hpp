// The grid of the administration tables: a surface with a header band of
// capitalised labels and rows separated by hairlines. The table allocates
// its whole height at once and paints only the rows in view, so a list of
// thousands costs what its visible rows cost.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "kit/colour.hpp"
#include "kit/id.hpp"
#include "kit/layout.hpp"

namespace tarnwick::ui::admin {

// A width above 1 is fixed, in points; at most 1 is a share of what the
// fixed columns leave.
struct Column {
    std::string_view label;
    float width = 0;
};

struct Grid {
    ImRect rect;
    float row_height = 0;
    std::vector<float> x;      // each column's left edge
    std::vector<float> width;  // each column's width
    std::size_t first = 0;     // the rows in view: [first, end)
    std::size_t end = 0;

    ImRect row(std::size_t i) const;
    // Column `c` of row `i`; the last column reaches 14 points short of the right edge.
    ImRect cell(std::size_t i, std::size_t c) const;
};

// The table's width for an available width: at least 32 plus the fixed
// widths, each share counted as 110.
float table_width(std::span<const Column> columns, float available);
// Allocates and paints the table for `rows` rows of `row_height`.
Grid table(std::span<const Column> columns, std::size_t rows, float row_height);

// Text fitted to the cell's width less 10, left-aligned, centred vertically.
void cell_text(const ImRect& cell, std::string_view text, kit::Rgba colour, float size, int weight);

// Controls laid out in `cell` as one row of the cell's height.
template <class Body>
void in_cell(kit::Id id, const ImRect& cell, kit::RowLayout layout, float spacing, Body&& body) {
    const ImVec2 keep = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(cell.Min);
    kit::begin_row(id, layout, {spacing, cell.GetHeight(), cell.GetWidth()});
    body();
    kit::end_row();
    kit::return_cursor(keep);
}

}  // namespace tarnwick::ui::admin
