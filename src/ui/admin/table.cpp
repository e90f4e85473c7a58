/*
 * Lays out and paints the frame of a table, then leaves the cells to the caller. table fixes the
 * column edges once and works out which rows the clip rectangle shows; Grid::row and Grid::cell
 * derive each rectangle from those numbers. It has to run before any cell is drawn, since its
 * surface would cover them. Callers loop from first up to end and fill the cells with cell_text,
 * in_cell or their own painting.
 */
#include "ui/admin/table.hpp"

#include <algorithm>
#include <cmath>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_layout.hpp"
#include "theme/text_paint.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::ui::admin {
namespace {

constexpr float k_header = 42;
constexpr float k_inset = 16;
constexpr float k_radius = 16;

bool is_fixed(const Column& c) { return c.width > 1; }

void header_label(ImDrawList* dl, std::string_view label, float x, float cy) {
    if (label.empty()) return;
    theme::LayoutJob job = theme::job(theme::upper(label), theme::active().text_faint, 11, 700);
    // The spacing is part of the layout, so it is set before the galley is made; otherwise the
    // width logged below would not include it.
    for (auto& s : job.sections) s.format.extra_letter_spacing = 0.6f;
    auto galley = theme::layout_cached(job);
    const ImVec2 at{x, std::round(cy - galley->height * 0.5f)};
    theme::paint_galley(dl, *galley, at);
    kit::log_widget({0, kit::Role::Label, std::string(label), ImRect(at, {at.x + galley->width, at.y + galley->height}),
                     true, false, ""});
}

}  // namespace

// Rows start below the header band: with a height of 56, row 2 begins 42 + 112 = 154 under the
// table's top. The index is not checked against the row count.
ImRect Grid::row(std::size_t i) const {
    const float top = rect.Min.y + k_header + static_cast<float>(i) * row_height;
    return ImRect({rect.Min.x, top}, {rect.Max.x, top + row_height});
}

ImRect Grid::cell(std::size_t i, std::size_t c) const {
    const ImRect r = row(i);
    // The last column ends 14 from the edge instead of at the inset of 16, so it gains 2 points.
    const float right = c + 1 == x.size() ? rect.Max.x - 14 : x[c] + width[c];
    return ImRect({x[c], r.Min.y}, {std::max(x[c], right), r.Max.y});
}

float table_width(std::span<const Column> columns, float available) {
    float least = 2 * k_inset;
    for (const Column& c : columns) least += is_fixed(c) ? c.width : 110.f;
    return std::max(available, least);
}

Grid table(std::span<const Column> columns, std::size_t rows, float row_height) {
    const theme::Palette& p = theme::active();
    Grid g;
    g.row_height = row_height;
    const float w = table_width(columns, kit::available().x);
    // The full height is taken whatever is in view, so the page's scroll length does not depend on
    // the rows painted.
    g.rect = kit::allocate({w, k_header + row_height * static_cast<float>(rows)});
    float fixed = 0, shares = 0;
    for (const Column& c : columns) (is_fixed(c) ? fixed : shares) += c.width;
    const float flexible = std::max(0.f, w - 2 * k_inset - fixed);
    float x = g.rect.Min.x + k_inset;
    for (const Column& c : columns) {
        // Shares are weighed against their sum, so they need not add up to 1. The small divisor
        // turns shares of zero into a width of 0 instead of a division by zero.
        const float cw = is_fixed(c) ? c.width : c.width * flexible / std::max(shares, 0.0001f);
        g.x.push_back(x);
        g.width.push_back(cw);
        x += cw;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 clip_min = dl->GetClipRectMin(), clip_max = dl->GetClipRectMax();
    // Out of view the geometry is still filled in, but first and end stay 0, so the caller's loop
    // draws no rows.
    if (g.rect.Max.y < clip_min.y || g.rect.Min.y > clip_max.y || g.rect.Max.x < clip_min.x ||
        g.rect.Min.x > clip_max.x)
        return g;
    kit::fill_rect(dl, g.rect, k_radius, p.surface);
    {
        // The whole rounded rectangle is painted again but clipped to the band, which gives the
        // header the round top corners and a straight lower edge.
        const ImRect band(g.rect.Min, {g.rect.Max.x, g.rect.Min.y + k_header});
        kit::Clip clip(dl, band);
        kit::fill_rect(dl, g.rect, k_radius, p.control_bg);
    }
    kit::stroke_inside(dl, g.rect, k_radius, 1, p.border);
    const float line_y = g.rect.Min.y + k_header;
    dl->AddRectFilled({g.rect.Min.x, line_y - 1}, {g.rect.Max.x, line_y}, kit::to_draw(p.border));
    for (std::size_t c = 0; c < columns.size(); ++c)
        header_label(dl, columns[c].label, g.x[c], g.rect.Min.y + k_header * 0.5f);
    // Only the rows in view are worked out, from the clip rectangle.
    if (rows > 0 && row_height > 0) {
        const float from = std::max(0.f, clip_min.y - line_y);
        const float to = std::max(0.f, clip_max.y - line_y);
        // With rows of 56 and a view from 100 to 600 below the header, first is 1 and end is 10 +
        // 1 = 11; the extra one takes in the row cut off at the bottom. Both are capped at the row
        // count.
        g.first = std::min(rows, static_cast<std::size_t>(from / row_height));
        g.end = std::min(rows, static_cast<std::size_t>(to / row_height) + 1);
    }
    for (std::size_t i = g.first; i < g.end; ++i) {
        // The last row needs no hairline, as the table's border closes it.
        if (i + 1 == rows) break;
        const float y = g.row(i).Max.y;
        dl->AddRectFilled({g.rect.Min.x, y - 1}, {g.rect.Max.x, y}, kit::to_draw(p.border));
    }
    return g;
}

void cell_text(const ImRect& cell, std::string_view text, kit::Rgba colour, float size, int weight) {
    const std::string shown = kit::fit(text, size, weight, std::max(0.f, cell.GetWidth() - 10));
    theme::paint_text(ImGui::GetWindowDrawList(), theme::LEFT_CENTER, shown, colour, {cell.Min.x, cell.GetCenter().y},
                      size, weight);
    // Painted rather than laid out, so the log learns of it here, by its full text.
    kit::log_widget({0, kit::Role::Label, std::string(text), cell, true, false, ""});
}

}  // namespace tarnwick::ui::admin
