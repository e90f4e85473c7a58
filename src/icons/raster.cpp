#include "icons/raster.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "icons/drawing.hpp"

namespace tarnwick::icons {
namespace {

// Beyond this a texture would not fit common GL limits; icons never get near.
constexpr float k_max_px = 4096.f;

// How much of each pixel the drawing covers, 0 to 1: each shape adds its
// own cover where it is larger. A shape's edge is shaded over one pixel by
// the distance of the pixel's centre from it.
struct Cover {
    int side = 0;
    std::vector<float> at;

    explicit Cover(int s) : side(s), at(static_cast<std::size_t>(s) * s, 0.f) {}

    // Calls `cover(centre)` for the pixels of the box (grown by a pixel).
    template <class F>
    void over(double x0, double y0, double x1, double y1, F&& cover) {
        const int ax = std::max(0, static_cast<int>(std::floor(x0 - 1))), ay = std::max(0, static_cast<int>(std::floor(y0 - 1)));
        const int bx = std::min(side - 1, static_cast<int>(std::ceil(x1 + 1))), by = std::min(side - 1, static_cast<int>(std::ceil(y1 + 1)));
        for (int y = ay; y <= by; ++y)
            for (int x = ax; x <= bx; ++x) {
                const float c = static_cast<float>(std::clamp(cover(Point{x + 0.5, y + 0.5}), 0.0, 1.0));
                float& v = at[static_cast<std::size_t>(y) * side + x];
                v = std::max(v, c);
            }
    }
};

double segment_distance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A segment with round ends of radius r (a dot when a == b).
void capsule(Cover& c, Point a, Point b, double r) {
    c.over(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r,
           [&](Point p) { return r - segment_distance(p, a, b) + 0.5; });
}

// A convex polygon, corners sharp.
void convex(Cover& c, const std::vector<Point>& poly) {
    if (poly.size() < 3) return;
    double area = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point a = poly[i], b = poly[(i + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::abs(area) < 1e-12) return;
    const double orient = area > 0 ? 1 : -1;
    double x0 = poly[0].x, y0 = poly[0].y, x1 = x0, y1 = y0;
    for (const Point& q : poly) {
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    c.over(x0, y0, x1, y1, [&](Point p) {
        double outside = -1e9;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Point a = poly[i], b = poly[(i + 1) % poly.size()];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len < 1e-12) continue;
            // Positive outside: the outward normal of an edge of this turn.
            outside = std::max(outside, orient * ((b.x - a.x) * (a.y - p.y) - (b.y - a.y) * (a.x - p.x)) / len);
        }
        return 0.5 - outside;
    });
}

// The inside of a closed outline (non-zero winding).
void fill(Cover& c, const std::vector<Point>& poly) {
    if (poly.size() < 3) return;
    double x0 = poly[0].x, y0 = poly[0].y, x1 = x0, y1 = y0;
    for (const Point& q : poly) {
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    c.over(x0, y0, x1, y1, [&](Point p) {
        int winding = 0;
        double nearest = 1e9;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Point a = poly[i], b = poly[(i + 1) % poly.size()];
            nearest = std::min(nearest, segment_distance(p, a, b));
            const double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            if (a.y <= p.y && b.y > p.y && cross > 0) ++winding;
            if (a.y > p.y && b.y <= p.y && cross < 0) --winding;
        }
        return winding != 0 ? 0.5 + nearest : 0.5 - nearest;
    });
}

Point along(Point a, Point b, double by) {
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    return len > 0 ? Point{a.x + (b.x - a.x) / len * by, a.y + (b.y - a.y) / len * by} : a;
}

// The stroke of `o` at half width `hw`, in pixels.
void stroke(Cover& c, const Outline& o, std::vector<Point> pts, double hw) {
    pts.erase(std::unique(pts.begin(), pts.end(), [](Point a, Point b) { return a.x == b.x && a.y == b.y; }), pts.end());
    if (o.closed && pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
    const std::size_t n = pts.size();
    if (n == 0) return;
    if (n == 1) {
        if (o.cap == Cap::Round) capsule(c, pts[0], pts[0], hw);
        if (o.cap == Cap::Square)
            convex(c, {{pts[0].x - hw, pts[0].y - hw}, {pts[0].x + hw, pts[0].y - hw}, {pts[0].x + hw, pts[0].y + hw}, {pts[0].x - hw, pts[0].y + hw}});
        return;
    }
    const std::size_t segments = o.closed ? n : n - 1;
    if (o.join == Join::Round && (o.cap == Cap::Round || o.closed)) {
        for (std::size_t i = 0; i < segments; ++i) capsule(c, pts[i], pts[(i + 1) % n], hw);
        return;
    }
    for (std::size_t i = 0; i < segments; ++i) {
        Point a = pts[i], b = pts[(i + 1) % n];
        const bool open_start = !o.closed && i == 0, open_end = !o.closed && i + 1 == segments;
        // Half a pixel over each join, so two pieces leave no seam between them.
        a = along(a, b, -(open_start ? (o.cap == Cap::Square ? hw : 0) : 0.5));
        b = along(b, a, -(open_end ? (o.cap == Cap::Square ? hw : 0) : 0.5));
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len <= 0) continue;
        const double nx = -(b.y - a.y) / len * hw, ny = (b.x - a.x) / len * hw;
        convex(c, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
    }
    if (!o.closed && o.cap == Cap::Round) {
        capsule(c, pts.front(), pts.front(), hw);
        capsule(c, pts.back(), pts.back(), hw);
    }
    // The joins: every inner point, and every point of a closed outline.
    for (std::size_t i = o.closed ? 0 : 1; i < (o.closed ? n : n - 1); ++i) {
        const Point v = pts[i], prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
        if (o.join == Join::Round) {
            capsule(c, v, v, hw);
            continue;
        }
        double d1x = v.x - prev.x, d1y = v.y - prev.y, d2x = next.x - v.x, d2y = next.y - v.y;
        const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
        d1x /= l1, d1y /= l1, d2x /= l2, d2y /= l2;
        const double turn = d1x * d2y - d1y * d2x;
        if (std::abs(turn) < 1e-9) continue;
        // The outer side is away from the turn.
        const double side = turn > 0 ? -1 : 1;
        const Point a{v.x - d1y * hw * side, v.y + d1x * hw * side}, b{v.x - d2y * hw * side, v.y + d2x * hw * side};
        const double cos_theta = std::clamp(d1x * d2x + d1y * d2y, -1.0, 1.0);
        // The miter's length over the stroke's width: 1 / sin(half the angle between the segments).
        const double ratio = 1 / std::sqrt(std::max(1e-12, (1 + cos_theta) / 2));
        if (o.join == Join::Miter && ratio <= o.miter_limit) {
            const double mx = (a.x + b.x) / 2 - v.x, my = (a.y + b.y) / 2 - v.y, ml = std::hypot(mx, my);
            const double reach = hw * ratio;
            const Point tip{v.x + mx / ml * reach, v.y + my / ml * reach};
            convex(c, {v, a, tip, b});
        } else {
            convex(c, {v, a, b});
        }
    }
}

}  // namespace

std::uint32_t pixel_size(float side_points, float pixels_per_point) {
    float v = side_points * pixels_per_point;
    if (!(v >= 8.f)) return 8;  // also catches NaN
    v = std::min(v, k_max_px);
    return static_cast<std::uint32_t>(std::round(v));  // halves away from zero
}

std::string texture_key(Icon icon, std::uint32_t px) { return fmt::format("bytes://icon-{}-{}.svg", name(icon), px); }

Rasterised rasterise(std::span<const unsigned char> svg, std::uint32_t px) {
    Rasterised out;
    if (svg.empty()) {
        out.error = "no drawing";
        return out;
    }
    if (px == 0 || px > static_cast<std::uint32_t>(k_max_px)) {
        out.error = fmt::format("unsupported size {}", px);
        return out;
    }
    std::string why;
    auto drawing = read_drawing({reinterpret_cast<const char*>(svg.data()), svg.size()}, why);
    if (!drawing) {
        out.error = fmt::format("not a drawing: {}", why);
        return out;
    }
    const int side = static_cast<int>(px);
    // The larger side fills the square; the drawing sits centred in it.
    const double scale = static_cast<double>(px) / std::max(drawing->width, drawing->height);
    const double dx = (px - drawing->width * scale) / 2, dy = (px - drawing->height * scale) / 2;
    Cover cover(side);
    for (const Outline& o : drawing->outlines) {
        std::vector<Point> pts;
        pts.reserve(o.points.size());
        for (const Point& p : o.points) pts.push_back({p.x * scale + dx, p.y * scale + dy});
        if (o.fill) fill(cover, pts);
        if (o.stroke_width > 0) stroke(cover, o, std::move(pts), o.stroke_width * scale / 2);
    }
    Image image;
    image.width = side;
    image.height = side;
    image.rgba.assign(static_cast<std::size_t>(side) * side * 4, 255);
    for (std::size_t i = 0; i < cover.at.size(); ++i)
        image.rgba[i * 4 + 3] = static_cast<unsigned char>(std::lround(cover.at[i] * 255.f));
    out.image = std::move(image);
    return out;
}

}  // namespace tarnwick::icons
