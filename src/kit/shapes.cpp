/*
 * Paints rounded rectangles, their strokes, soft shadows, accent gradients, icons and dashed
 * outlines into a given ImGui draw list. Fills, strokes and outlines share one radius limit, while
 * a blurred shadow is written as its own mesh: a solid core and a ring that fades out. Dashed
 * outlines go through three steps: points around the rectangle, point pairs for the dashes, then
 * one line per pair. Apart from the painting, automatic ids are told apart by a per-frame count
 * kept in the kit's memory.
 */
#include "kit/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "icons/glyph.hpp"
#include "theme/painters.hpp"
#include "theme/palette.hpp"
#include "kit/memory.hpp"

namespace tarnwick::ui::kit {
namespace {

// Both ends of an arc are emitted, so each corner has 9 points and an outline 36; the shadow's
// arrays and its reserved mesh size follow from this.
constexpr int k_corner_segments = 8;

// Corners in the order the outline walks them: bottom right, bottom left,
// top left, top right.
constexpr int k_se = 0, k_sw = 1, k_nw = 2, k_ne = 3;

// Points of a rounded rectangle around the four corner centres `c`, each
// corner with its own radius: the same count for any radii, so two
// outlines pair up.
void outline(const ImVec2 (&c)[4], const float (&radius)[4], ImVec2* out) {
    constexpr float pi = std::numbers::pi_v<float>;
    int n = 0;
    for (int corner = 0; corner < 4; ++corner) {
        for (int s = 0; s <= k_corner_segments; ++s) {
            // With y pointing down, growing angles run clockwise on screen: corner 0 covers 0 to
            // 90 degrees, and corner 1 at s = 4 gives 1.5 * 90 = 135, towards the bottom left.
            const float a = (corner + static_cast<float>(s) / k_corner_segments) * 0.5f * pi;
            out[n++] = {c[corner].x + std::cos(a) * radius[corner], c[corner].y + std::sin(a) * radius[corner]};
        }
    }
}

// The shadow with a radius per corner (in the outline's order).
void shadow_with(ImDrawList* dl, const ImRect& rect, const float (&radius)[4], Rgba colour, float blur,
                 float spread) {
    if (colour.a == 0) return;
    ImRect r = rect;
    r.Expand(spread);
    const float limit = std::max(0.f, std::min(r.GetWidth(), r.GetHeight()) * 0.5f);
    if (blur <= 0) {
        // The theme's radii are bytes, so each is clamped before the cast, which is undefined for
        // floats out of range.
        auto byte = [&](int corner) { return static_cast<std::uint8_t>(std::clamp(radius[corner], 0.f, 255.f)); };
        theme::gradient_rect(dl, to_theme(r), theme::CornerRadius{byte(k_nw), byte(k_ne), byte(k_sw), byte(k_se)},
                             colour, colour);
        return;
    }
    const float half = blur * 0.5f;
    // Each corner's centre is shared by the solid core and the faded outer edge.
    ImVec2 centres[4];
    float core[4], outer[4];
    for (int corner = 0; corner < 4; ++corner) {
        // The fade reaches half the blur to either side of the edge. Radius 10 and blur 50 on 400
        // by 300: inset 35, core 10, outer 60, so the solid part ends 25 inside the edge and the
        // ring 25 outside. On a rectangle 40 high the limit of 20 wins: inset 20, core 0, outer
        // 50, and the core's corners shrink to points.
        const float inset = std::min(std::clamp(radius[corner], 0.f, limit) + half, limit);
        core[corner] = std::max(0.f, inset - half);  // distance from the centre to the solid edge
        outer[corner] = core[corner] + blur;
        const bool right = corner == k_se || corner == k_ne, bottom = corner == k_se || corner == k_sw;
        centres[corner] = {right ? r.Max.x - inset : r.Min.x + inset, bottom ? r.Max.y - inset : r.Min.y + inset};
    }
    constexpr int n = 4 * (k_corner_segments + 1);
    ImVec2 in[n], out[n];
    outline(centres, core, in);
    outline(centres, outer, out);
    const ImU32 solid = to_draw(colour);
    // Same colour channels with alpha 0, so that only the opacity changes across the ring.
    const ImU32 clear = solid & ~IM_COL32_A_MASK;
    const ImVec2 uv = dl->_Data->TexUvWhitePixel;
    // Core: a fan over the inner outline; ring: quads between the outlines.
    dl->PrimReserve((n - 2) * 3 + n * 6, n * 2);
    // Read after the reservation, which may start a new vertex offset and reset this index, and
    // before the writes, which advance it. What is written must match the reservation exactly: for
    // 36 points, 34 * 3 + 36 * 6 = 318 indices and 72 vertices.
    const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (int i = 0; i < n; ++i) dl->PrimWriteVtx(in[i], uv, solid);
    for (int i = 0; i < n; ++i) dl->PrimWriteVtx(out[i], uv, clear);
    // The inner outline is convex, so triangles from its first point cover it.
    for (int i = 1; i + 1 < n; ++i) {
        dl->PrimWriteIdx(base);
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
    for (int i = 0; i < n; ++i) {
        // Wraps around, so the last quad closes the ring. Point i of the outer outline sits n
        // vertices after its inner partner at the same angle.
        const int j = (i + 1) % n;
        const auto a = static_cast<ImDrawIdx>(base + i), b = static_cast<ImDrawIdx>(base + j);
        const auto c = static_cast<ImDrawIdx>(base + n + i), d = static_cast<ImDrawIdx>(base + n + j);
        dl->PrimWriteIdx(a);
        dl->PrimWriteIdx(c);
        dl->PrimWriteIdx(d);
        dl->PrimWriteIdx(a);
        dl->PrimWriteIdx(d);
        dl->PrimWriteIdx(b);
    }
}

}  // namespace

// At most half the shorter side: a 200 by 30 rectangle gets 15 at most, which makes a pill. An
// inverted rectangle gives 0, as the inner max keeps the clamp's bounds in order.
float limit_radius(const ImRect& r, float radius) {
    return std::clamp(radius, 0.f, std::max(0.f, std::min(r.GetWidth(), r.GetHeight()) * 0.5f));
}

void fill_rect(ImDrawList* dl, const ImRect& r, float radius, Rgba fill) {
    if (fill.a == 0) return;
    dl->AddRectFilled(r.Min, r.Max, to_draw(fill), limit_radius(r, radius));
}

void stroke_inside(ImDrawList* dl, const ImRect& r, float radius, float width, Rgba colour) {
    if (colour.a == 0 || width <= 0) return;
    ImRect in = r;
    in.Expand(-width * 0.5f);
    // ImGui centres a stroke on its path, so the path moves in by half the width and its radius
    // shrinks as much to keep the curves concentric: radius 10 and width 2 give 9.
    dl->AddRect(in.Min, in.Max, to_draw(colour), std::max(0.f, limit_radius(r, radius) - width * 0.5f), 0, width);
}

void stroke_outside(ImDrawList* dl, const ImRect& r, float radius, float width, Rgba colour) {
    if (colour.a == 0 || width <= 0) return;
    ImRect out = r;
    out.Expand(width * 0.5f);
    dl->AddRect(out.Min, out.Max, to_draw(colour), limit_radius(r, radius) + width * 0.5f, 0, width);
}

void shadow(ImDrawList* dl, const ImRect& r, float radius, Rgba colour, float blur, float spread) {
    // Nothing fades here, so a plain fill does; unlike the byte radii of the gradient, it keeps
    // fractions and values above 255.
    if (blur <= 0) {
        ImRect solid = r;
        solid.Expand(spread);
        return fill_rect(dl, solid, radius, colour);
    }
    const float radii[4] = {radius, radius, radius, radius};
    shadow_with(dl, r, radii, colour, blur, spread);
}

void shadow(ImDrawList* dl, const ImRect& r, theme::CornerRadius radius, Rgba colour, float blur, float spread) {
    // Must follow the outline's corner order (k_se, k_sw, k_nw, k_ne), or the wrong corners are
    // rounded.
    const float radii[4] = {float(radius.se), float(radius.sw), float(radius.nw), float(radius.ne)};
    shadow_with(dl, r, radii, colour, blur, spread);
}

void accent_fill(ImDrawList* dl, const ImRect& r, float radius, float strength) {
    const theme::Palette& p = theme::active();
    const auto rad = static_cast<std::uint8_t>(std::clamp(radius, 0.f, 255.f));
    theme::gradient_rect(dl, to_theme(r), theme::CornerRadius::all(rad), scaled(p.accent_grad_start, strength),
                         scaled(p.accent_grad_end, strength));
}

void paint_icon(ImDrawList* dl, const ImRect& r, icons::Icon icon, Rgba tint) {
    if (tint.a == 0) return;
    icons::glyph(dl, r.Min, r.Max, icon, to_draw(tint));
}

ImRect square_at(ImVec2 c, float side) {
    return {{c.x - side * 0.5f, c.y - side * 0.5f}, {c.x + side * 0.5f, c.y + side * 0.5f}};
}

theme::Rect to_theme(const ImRect& r) { return {r.Min.x, r.Min.y, r.Max.x, r.Max.y}; }

// Call once per item and frame, since each call counts as another item. Three items labelled alike
// get the base id, then repeats 1 and 2; the ids stay the same between frames only while such
// items keep their order.
Id auto_id(std::string_view label) {
    struct Seen {
        int frame = 0;
        int count = 0;
    };
    // An empty label hashes to the window's own id, which no item may take.
    const Id base = label.empty() ? ImGui::GetID("##unlabelled") : ImGui::GetID(label.data(), label.data() + label.size());
    const Id key = id_of(base, "auto-count");
    const int frame = ImGui::GetFrameCount();
    auto seen = recall<Seen>(key);
    // A count left from an earlier frame is ignored, so numbering starts over each frame.
    const int n = seen && seen->frame == frame ? seen->count + 1 : 0;
    remember_quietly(key, Seen{frame, n});
    return n == 0 ? base : id_of(base, "repeat", n);
}

ImVector<ImVec2> rounded_outline(const ImRect& r, float radius, int arc_points) {
    const float rad = limit_radius(r, radius);
    // At least both ends of each arc, which also keeps the divisor n - 1 above zero.
    const int n = std::max(2, arc_points);
    constexpr float pi = std::numbers::pi_v<float>;
    const ImVec2 centres[4] = {{r.Min.x + rad, r.Min.y + rad},
                               {r.Max.x - rad, r.Min.y + rad},
                               {r.Max.x - rad, r.Max.y - rad},
                               {r.Min.x + rad, r.Max.y - rad}};
    ImVector<ImVec2> points;
    points.reserve(4 * n);
    for (int corner = 0; corner < 4; ++corner) {
        const float from = pi + corner * 0.5f * pi;
        for (int i = 0; i < n; ++i) {
            const float a = from + 0.5f * pi * static_cast<float>(i) / static_cast<float>(n - 1);
            points.push_back({centres[corner].x + std::cos(a) * rad, centres[corner].y + std::sin(a) * rad});
        }
    }
    // The first point is not repeated at the end; whoever walks the outline has to close it.
    return points;
}

ImVector<ImVec2> dash_segments(const ImVector<ImVec2>& closed, float dash, float gap) {
    ImVector<ImVec2> out;
    if (closed.Size < 2 || dash <= 0) return out;
    bool drawing = true;
    // Carried over from side to side, so the pattern runs on around corners. With dash 6 and gap
    // 4, a side of 8 draws 6 and skips 2, and the next side starts with the other 2 of the gap.
    float left = dash;  // of the current dash or gap
    for (int i = 0; i < closed.Size; ++i) {
        ImVec2 a = closed[i];
        const ImVec2 b = closed[(i + 1) % closed.Size];
        float seg = std::hypot(b.x - a.x, b.y - a.y);
        // Points that coincide, as in corners of radius 0, give no length and are skipped, so the
        // division by seg never meets zero.
        while (seg > 0) {
            const float step = std::min(seg, left);
            const float t = step / seg;
            const ImVec2 m{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            if (drawing && step > 0) {
                out.push_back(a);
                out.push_back(m);
            }
            a = m;
            seg -= step;
            left -= step;
            // The tolerance ends a dash or gap whose remainder is only rounding error.
            if (left <= 1e-4f) {
                drawing = !drawing;
                // A negative gap would step backwards along the side, hence the small minimum.
                left = drawing ? dash : std::max(gap, 1e-3f);
            }
        }
    }
    return out;
}

void dashed_outline(ImDrawList* dl, const ImRect& r, float radius, int arc_points, float dash, float gap,
                    float width, Rgba colour) {
    const ImVector<ImVec2> segments = dash_segments(rounded_outline(r, radius, arc_points), dash, gap);
    const ImU32 col = to_draw(colour);
    // Points come in pairs, one line each; a dash bent around a corner is several lines.
    for (int i = 0; i + 1 < segments.Size; i += 2) dl->AddLine(segments[i], segments[i + 1], col, width);
}

}  // namespace tarnwick::ui::kit
