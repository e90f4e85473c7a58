/*
 * Two routes lead into a Dear ImGui draw list. The ambient background turns each palette glow into
 * an indexed triangle mesh and writes it straight into space reserved in the list's buffers, under
 * a clip rectangle. The gradient rectangle instead lets the toolkit fill a plain white shape, then
 * recolours the vertices that fill appended. On a null list, both do nothing.
 */
#include "theme/painters.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <imgui_internal.h>

namespace tarnwick::theme {
namespace {

// Adds the corners clockwise from the top left; the path joins consecutive arcs with straight
// edges, so reordering them would make the outline cross itself.
void rounded_path(ImDrawList* dl, const Rect& r, CornerRadius cr) {
    // A radius of 255 on a 200 x 40 rectangle becomes 20; the outer max keeps the limit from going
    // negative when a side is.
    const float limit = std::max(0.f, std::min(r.width(), r.height()) * 0.5f);
    auto lim = [limit](std::uint8_t v) { return std::min(static_cast<float>(v), limit); };
    const float nw = lim(cr.nw), ne = lim(cr.ne), sw = lim(cr.sw), se = lim(cr.se);
    constexpr float pi = std::numbers::pi_v<float>;
    dl->PathArcTo({r.x0 + nw, r.y0 + nw}, nw, pi, 1.5f * pi);
    dl->PathArcTo({r.x1 - ne, r.y0 + ne}, ne, 1.5f * pi, 2.f * pi);
    dl->PathArcTo({r.x1 - se, r.y1 - se}, se, 0.f, 0.5f * pi);
    dl->PathArcTo({r.x0 + sw, r.y1 - sw}, sw, 0.5f * pi, pi);
}

}  // namespace

Mesh glow_mesh(const Rect& rect, const Glow& glow) {
    Mesh m;
    const ImVec2 c{rect.x0 + glow.at[0] * rect.width(), rect.y0 + glow.at[1] * rect.height()};
    const float rx = 0.6f * glow.size[0], ry = 0.6f * glow.size[1];
    m.positions.reserve(1 + GLOW_RINGS * GLOW_SEGMENTS);
    m.colors.reserve(m.positions.capacity());
    m.positions.push_back(c);
    m.colors.push_back(glow.color);
    for (int ring = 1; ring <= GLOW_RINGS; ++ring) {
        const float f = static_cast<float>(ring) / GLOW_RINGS;
        // The outermost ring has f = 1 and so scales to zero, which lets the glow end without a
        // visible rim; halfway out, about a third of the colour is left.
        const Rgba col = scaled(glow.color, std::pow(1.f - f, 1.6f));
        for (int k = 0; k < GLOW_SEGMENTS; ++k) {
            const float a = static_cast<float>(k) / GLOW_SEGMENTS * 2.f * std::numbers::pi_v<float>;
            m.positions.push_back({c.x + std::cos(a) * rx * f, c.y + std::sin(a) * ry * f});
            m.colors.push_back(col);
        }
    }
    // Vertex 0 is the centre, so ring 1 starts at 1 and ring 2 at 49. The modulo turns k + 1 = 48
    // back into 0, closing each ring.
    auto at = [](int ring, int k) { return static_cast<std::uint32_t>(1 + (ring - 1) * GLOW_SEGMENTS + k % GLOW_SEGMENTS); };
    m.indices.reserve(3 * (GLOW_SEGMENTS + (GLOW_RINGS - 1) * GLOW_SEGMENTS * 2));
    for (int k = 0; k < GLOW_SEGMENTS; ++k) m.indices.insert(m.indices.end(), {0u, at(1, k), at(1, k + 1)});
    for (int ring = 1; ring < GLOW_RINGS; ++ring)
        for (int k = 0; k < GLOW_SEGMENTS; ++k) {
            m.indices.insert(m.indices.end(), {at(ring, k), at(ring + 1, k), at(ring, k + 1)});
            m.indices.insert(m.indices.end(), {at(ring, k + 1), at(ring + 1, k), at(ring + 1, k + 1)});
        }
    return m;
}

void add_mesh(ImDrawList* dl, const Mesh& mesh) {
    if (!dl || mesh.positions.empty()) return;
    const ImVec2 uv = dl->_Data->TexUvWhitePixel;
    dl->PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.positions.size()));
    // Read only after PrimReserve, which may start a new vertex offset and reset the current index
    // when indices are 16-bit.
    const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        dl->_VtxWritePtr[i] = ImDrawVert{mesh.positions[i], uv, to_draw(mesh.colors[i])};
    }
    for (std::size_t i = 0; i < mesh.indices.size(); ++i)
        dl->_IdxWritePtr[i] = static_cast<ImDrawIdx>(base + mesh.indices[i]);
    // PrimReserve grows the buffers but leaves these cursors at the start of the reserved space;
    // unless they advance, the next primitive overwrites this mesh.
    dl->_VtxWritePtr += mesh.positions.size();
    dl->_IdxWritePtr += mesh.indices.size();
    dl->_VtxCurrentIdx += static_cast<unsigned>(mesh.positions.size());
}

void paint_ambient(ImDrawList* dl, const Rect& rect) {
    if (!dl) return;
    const Palette& p = active();
    dl->PushClipRect({rect.x0, rect.y0}, {rect.x1, rect.y1}, true);
    dl->AddRectFilled({rect.x0, rect.y0}, {rect.x1, rect.y1}, to_draw(p.window_bg));
    for (const Glow& g : p.glows) add_mesh(dl, glow_mesh(rect, g));
    dl->PopClipRect();
}

Rgba gradient_color(const Rect& rect, ImVec2 p, Rgba from, Rgba to) {
    // In a 300 x 100 rectangle the point (100, 100) from the top left gives 200 / 400 = 0.5. The
    // floor of 1 avoids dividing by zero for an empty rectangle, and the clamp below covers fringe
    // vertices lying just outside.
    const float t = ((p.x - rect.x0) + (p.y - rect.y0)) / std::max(1.f, rect.width() + rect.height());
    return mix(from, to, std::clamp(t, 0.f, 1.f));
}

ImU32 gradient_vertex(const Rect& rect, ImVec2 p, std::uint8_t coverage, Rgba from, Rgba to) {
    // The feather fades only the alpha: drawing blends straight alpha, so a
    // fringe vertex of transparent black would darken the edge into a hairline.
    return to_draw_covered(gradient_color(rect, p, from, to), coverage / 255.f);
}

void gradient_rect(ImDrawList* dl, const Rect& rect, CornerRadius radius, Rgba from, Rgba to) {
    if (!dl) return;
    // An index rather than a pointer, since the fill may reallocate the vertex buffer.
    const int first = dl->VtxBuffer.Size;
    rounded_path(dl, rect, radius);
    // Filling with opaque white leaves each vertex's alpha equal to its edge coverage, which the
    // loop reads back before replacing the colour.
    dl->PathFillConvex(IM_COL32_WHITE);
    for (int i = first; i < dl->VtxBuffer.Size; ++i) {
        ImDrawVert& v = dl->VtxBuffer[i];
        const auto coverage = static_cast<std::uint8_t>(v.col >> IM_COL32_A_SHIFT);
        v.col = gradient_vertex(rect, v.pos, coverage, from, to);
    }
}

Rgba own_bubble() {
    const Palette& p = active();
    // Matches what gradient_color gives at the centre of a bubble drawn between these two colours.
    return mix(p.bubble_grad_start, p.bubble_grad_end, 0.5f);
}

}  // namespace tarnwick::theme
