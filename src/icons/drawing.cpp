/*
 * Turns the text of an SVG document into a Drawing: a size and a list of outlines made of straight
 * segments. read_drawing has elements() cut the text into a flat list of tags, finds the root and
 * derives the map from its view box to the document's size. For each later element, shape_of gives
 * subpaths in the element's own units with curves already flattened; its transform and then the
 * view map are applied to their points. Styles start from the root's and are overridden per
 * element. A broken tag, path or transform ends the whole read with a reason in error.
 */
#include "icons/drawing.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include <fmt/format.h>

namespace tarnwick::icons {
namespace {

constexpr double k_pi = std::numbers::pi;

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // The square root of the area factor, used as one width factor for strokes even when the axes
    // differ: scaling x by 2 and y by 8 gives 4.
    double scale() const { return std::sqrt(std::abs(a * d - b * c)); }
};

// The order of the arguments matters: moving by 10 and then doubling puts x = 3 at 26, doubling
// first and then moving puts it at 16.
Affine then(const Affine& first, const Affine& second) {
    // second applied after first
    return {second.a * first.a + second.c * first.b, second.b * first.a + second.d * first.b,
            second.a * first.c + second.c * first.d, second.b * first.c + second.d * first.d,
            second.a * first.e + second.c * first.f + second.e, second.b * first.e + second.d * first.f + second.f};
}

// Both are views into the document's text, so an Element is valid only as long as that text is.
struct Attribute {
    std::string_view name, value;
};

struct Element {
    std::string_view name;
    std::vector<Attribute> attributes;
    std::optional<std::string_view> get(std::string_view n) const {
        for (const auto& a : attributes)
            if (a.name == n) return a.value;
        return std::nullopt;
    }
};

// The comma counts as a space, so "1,2" and "1 2" read alike in number lists, paths and
// transforms.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

void skip_spaces(std::string_view& s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
}

// A number at the front of `s` (consumed), as SVG writes them: "-1.5e2",
// ".5", and "1.5.5" as two numbers.
std::optional<double> take_number(std::string_view& s) {
    skip_spaces(s);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false, dot = false;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || (s[i] == '.' && !dot))) {
        if (s[i] == '.') dot = true;
        else digits = true;
        ++i;
    }
    if (!digits) return std::nullopt;
    // An exponent is taken only when a digit follows the e and its optional sign. Otherwise the
    // number ends before the e: "2em" gives 2 and leaves "em" for the caller to judge.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            i = j;
        }
    }
    // strtod needs a terminated string, which a view into the middle of the document is not, hence
    // the copy of just the characters accepted above.
    const std::string text(s.substr(0, i));
    s.remove_prefix(i);
    return std::strtod(text.c_str(), nullptr);
}

// A length attribute: a number, "px" allowed after it.
std::optional<double> length(const Element& e, std::string_view name) {
    auto v = e.get(name);
    if (!v) return std::nullopt;
    std::string_view s = *v;
    auto n = take_number(s);
    skip_spaces(s);
    // "24" and "24px" pass; "50%" or "2em" give nothing, as if the attribute were absent, and the
    // caller falls back to its own default.
    if (!n || !(s.empty() || s == "px")) return std::nullopt;
    return n;
}

std::vector<double> numbers(std::string_view s) {
    // Stops at the first thing that is not a number and keeps what came before it, so callers
    // check the count where it matters.
    std::vector<double> out;
    while (auto n = take_number(s)) out.push_back(*n);
    return out;
}

// The elements of the document in order, with their attributes; nothing
// when a tag is not closed.
std::optional<std::vector<Element>> elements(std::string_view text, std::string& error) {
    std::vector<Element> out;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        std::string_view rest = text.substr(at + 1);
        if (rest.starts_with("!--")) {
            const auto end = rest.find("-->");
            if (end == std::string_view::npos) break;
            // rest begins one past the '<' and the end mark is three characters long, so the
            // search goes on at at + 1 + end + 3.
            at += end + 4;
            continue;
        }
        const auto close = rest.find('>');
        if (close == std::string_view::npos) {
            error = "a tag is not closed";
            return std::nullopt;
        }
        std::string_view tag = rest.substr(0, close);
        at += close + 2;
        // Closing tags, declarations and processing instructions leave no entry, so the list holds
        // opening tags in document order without their nesting.
        if (tag.empty() || tag.front() == '/' || tag.front() == '?' || tag.front() == '!') continue;
        if (tag.back() == '/') tag.remove_suffix(1);
        Element e;
        std::size_t i = 0;
        while (i < tag.size() && !is_space(tag[i])) ++i;
        e.name = tag.substr(0, i);
        while (i < tag.size()) {
            while (i < tag.size() && is_space(tag[i])) ++i;
            const std::size_t name_start = i;
            while (i < tag.size() && tag[i] != '=' && !is_space(tag[i])) ++i;
            const std::string_view name = tag.substr(name_start, i - name_start);
            while (i < tag.size() && is_space(tag[i])) ++i;
            // Reached at the end of the tag after trailing spaces, or at a name without a value;
            // the attributes collected so far are kept.
            if (i >= tag.size() || tag[i] != '=') break;
            ++i;
            while (i < tag.size() && is_space(tag[i])) ++i;
            if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
                error = "an attribute without quotes";
                return std::nullopt;
            }
            const char quote = tag[i++];
            const std::size_t end = tag.find(quote, i);
            if (end == std::string_view::npos) {
                error = "an attribute is not closed";
                return std::nullopt;
            }
            e.attributes.push_back({name, tag.substr(i, end - i)});
            i = end + 1;
        }
        out.push_back(std::move(e));
    }
    return out;
}

// What an outline inherits from the root and may set for itself.
struct Style {
    bool fill = true;  // SVG's default fill is black
    double stroke_width = 1;
    bool stroke = false;
    Join join = Join::Miter;
    Cap cap = Cap::Butt;
    double miter_limit = 4;

    // Changes just what the element states, so calling it for the root and then for a shape gives
    // inheritance. For fill and stroke the one question is whether the value is "none"; the colour
    // itself is not kept. A length that cannot be read leaves the inherited one, while an unknown
    // join or cap falls back to Miter or Butt.
    void take(const Element& e) {
        if (auto v = e.get("fill")) fill = *v != "none";
        if (auto v = e.get("stroke")) stroke = *v != "none";
        if (auto v = length(e, "stroke-width")) stroke_width = *v;
        if (auto v = length(e, "stroke-miterlimit")) miter_limit = *v;
        if (auto v = e.get("stroke-linejoin")) join = *v == "round" ? Join::Round : *v == "bevel" ? Join::Bevel : Join::Miter;
        if (auto v = e.get("stroke-linecap")) cap = *v == "round" ? Cap::Round : *v == "square" ? Cap::Square : Cap::Butt;
    }
};

// Folds the list into one map in which the rightmost entry acts on a point first. With
// "translate(10 0) scale(2)", x = 3 becomes 6 and then 16. An empty text gives the identity; an
// unknown name or missing numbers give nothing.
std::optional<Affine> read_transform(std::string_view s) {
    Affine m;
    for (;;) {
        skip_spaces(s);
        if (s.empty()) return m;
        const auto open = s.find('(');
        const auto close = s.find(')');
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
        std::string_view name = s.substr(0, open);
        while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
        const auto v = numbers(s.substr(open + 1, close - open - 1));
        s.remove_prefix(close + 1);
        Affine t;
        if (name == "translate" && !v.empty()) {
            t.e = v[0];
            t.f = v.size() > 1 ? v[1] : 0;
        } else if (name == "scale" && !v.empty()) {
            t.a = v[0];
            t.d = v.size() > 1 ? v[1] : v[0];
        } else if (name == "rotate" && !v.empty()) {
            const double r = v[0] * k_pi / 180, cx = v.size() > 2 ? v[1] : 0, cy = v.size() > 2 ? v[2] : 0;
            t = {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            // Chooses the shift that leaves the centre where it is. For "rotate(90 12 12)" the
            // shift is (24, 0): the point (12, 12) maps to itself and (12, 0) goes to (24, 12).
            t.e = cx - t.a * cx - t.c * cy;
            t.f = cy - t.b * cx - t.d * cy;
        } else if (name == "matrix" && v.size() == 6) {
            t = {v[0], v[1], v[2], v[3], v[4], v[5]};
        } else {
            return std::nullopt;
        }
        // Written left to right, applied right to left.
        m = then(t, m);
    }
}

// Points along an elliptical arc from `from` to `to` (SVG's endpoint form),
// `from` left out.
void arc_to(std::vector<Point>& out, Point from, double rx, double ry, double degrees, bool large, bool sweep,
            Point to) {
    rx = std::abs(rx);
    ry = std::abs(ry);
    // A zero radius makes the arc a straight line. Equal end points must leave here as well, since
    // den below would be zero for them.
    if (rx == 0 || ry == 0 || (from.x == to.x && from.y == to.y)) {
        out.push_back(to);
        return;
    }
    const double phi = degrees * k_pi / 180, cp = std::cos(phi), sp = std::sin(phi);
    const double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
    const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
    // Above 1 when the radii are too small to span the two points; both are then enlarged just
    // enough. From (0, 0) to (10, 0) with radius 2, lambda is 25 / 4 = 6.25, its root 2.5, and the
    // radius becomes 5, half the distance.
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Two ellipses of this size pass through both points; the sign picks the centre that suits the
    // two flags. After the radii were enlarged, num should be zero but rounding can make it
    // slightly negative, so it is held at zero before the root.
    const double coef = (large != sweep ? 1 : -1) * std::sqrt(std::max(0.0, num / den));
    const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
    const double cx = cp * cx1 - sp * cy1 + (from.x + to.x) / 2, cy = sp * cx1 + cp * cy1 + (from.y + to.y) / 2;
    const double t1 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    double dt = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - t1;
    // The difference of two angles may point the wrong way round. A full turn is added or taken so
    // that its sign agrees with sweep: -90 degrees with sweep set becomes 270.
    if (sweep && dt < 0) dt += 2 * k_pi;
    if (!sweep && dt > 0) dt -= 2 * k_pi;
    // Each segment covers at most pi / 32, so a quarter turn gets about 16. The loop stops before
    // the last point, and `to` itself is added, so rounding leaves no gap before the next segment.
    const int n = std::max(2, static_cast<int>(std::ceil(std::abs(dt) / (k_pi / 32))));
    for (int i = 1; i < n; ++i) {
        const double t = t1 + dt * i / n;
        out.push_back({cx + rx * std::cos(t) * cp - ry * std::sin(t) * sp, cy + rx * std::cos(t) * sp + ry * std::sin(t) * cp});
    }
    out.push_back(to);
}

void cubic_to(std::vector<Point>& out, Point p0, Point p1, Point p2, Point p3) {
    // A fixed 24 segments whatever the curve's size. The loop starts at 1 because p0 is already
    // the last point of the list, and at t = 1 it lands exactly on p3.
    constexpr int n = 24;
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        out.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                       u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
    }
}

struct Subpath {
    std::vector<Point> points;
    bool closed = false;
};

std::optional<std::vector<Subpath>> read_path(std::string_view d) {
    std::vector<Subpath> out;
    Point cur, start, last_control;
    char last = 0;
    auto begin = [&](Point p) {
        out.push_back({{p}, false});
        start = p;
    };
    // Gives the subpath to draw into, opening one at the current point when there is none or the
    // last is closed. In "M0 0h4v4zl2 2" the z returns to (0, 0), so the final line starts a
    // second subpath there.
    auto need = [&]() -> Subpath& {
        if (out.empty() || out.back().closed) begin(cur);
        return out.back();
    };
    // Stays set from round to round, so further numbers repeat the command: "L1 1 2 2" draws two
    // lines. Zero means a letter must come next, as at the start and after Z.
    char command = 0;
    for (;;) {
        skip_spaces(d);
        if (d.empty()) break;
        if (std::isalpha(static_cast<unsigned char>(d.front()))) {
            command = d.front();
            d.remove_prefix(1);
        } else if (!command) {
            return std::nullopt;
        }
        const bool rel = std::islower(static_cast<unsigned char>(command)) != 0;
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        // Lowercase commands count from the current point, uppercase ones from the origin. base is
        // taken once per round, so all the points of one curve are relative to where that curve
        // starts.
        const Point base = rel ? cur : Point{};
        auto num = [&](double& v) {
            auto n = take_number(d);
            if (n) v = *n;
            return n.has_value();
        };
        auto pt = [&](Point& p) {
            if (!num(p.x) || !num(p.y)) return false;
            p.x += base.x;
            p.y += base.y;
            return true;
        };
        Point control = cur;
        switch (c) {
            case 'Z':
                if (!out.empty() && !out.back().closed) {
                    out.back().closed = true;
                    cur = start;
                }
                command = 0;
                // The continue skips the updates at the end of the loop, so last is set here; an S
                // or T that follows then has no curve to mirror.
                last = 'Z';
                continue;
            case 'M': {
                Point p;
                if (!pt(p)) return std::nullopt;
                cur = p;
                begin(p);
                command = rel ? 'l' : 'L';  // pairs after a move are lines
                break;
            }
            case 'L': {
                Point p;
                if (!pt(p)) return std::nullopt;
                need().points.push_back(p);
                cur = p;
                break;
            }
            case 'H': {
                double x = 0;
                if (!num(x)) return std::nullopt;
                cur = {x + base.x, cur.y};
                need().points.push_back(cur);
                break;
            }
            case 'V': {
                double y = 0;
                if (!num(y)) return std::nullopt;
                cur = {cur.x, y + base.y};
                need().points.push_back(cur);
                break;
            }
            case 'C':
            case 'S': {
                Point p1, p2, p3;
                if (c == 'C' && !pt(p1)) return std::nullopt;
                // A smooth curve mirrors the previous control point about the current point: at
                // (10, 0) with the last control at (8, 3) it gets (12, -3). After anything but C
                // or S, the current point itself serves.
                if (c == 'S')
                    p1 = last == 'C' || last == 'S' ? Point{2 * cur.x - last_control.x, 2 * cur.y - last_control.y} : cur;
                if (!pt(p2) || !pt(p3)) return std::nullopt;
                cubic_to(need().points, cur, p1, p2, p3);
                control = p2;
                cur = p3;
                break;
            }
            case 'Q':
            case 'T': {
                Point q, p;
                if (c == 'Q' && !pt(q)) return std::nullopt;
                if (c == 'T')
                    q = last == 'Q' || last == 'T' ? Point{2 * cur.x - last_control.x, 2 * cur.y - last_control.y} : cur;
                if (!pt(p)) return std::nullopt;
                // Rewrites the quadratic curve as an equal cubic whose controls lie two thirds of
                // the way from each end to q. From (0, 0) to (6, 0) with q at (3, 3) they are (2,
                // 2) and (4, 2).
                cubic_to(need().points, cur, {cur.x + 2.0 / 3 * (q.x - cur.x), cur.y + 2.0 / 3 * (q.y - cur.y)},
                         {p.x + 2.0 / 3 * (q.x - p.x), p.y + 2.0 / 3 * (q.y - p.y)}, p);
                // The quadratic's own control is remembered, not the cubic ones derived from it,
                // because a following T mirrors q.
                control = q;
                cur = p;
                break;
            }
            case 'A': {
                double rx = 0, ry = 0, rot = 0;
                if (!num(rx) || !num(ry) || !num(rot)) return std::nullopt;
                // The flags may be written without separators: "0 0 1" or "001".
                bool flags[2] = {false, false};
                // Each flag is a single character, so take_number cannot be used: in "01.5.5" the
                // flags are 0 and 1 and the end point is .5 .5, whereas a number would swallow
                // "01.5".
                for (bool& f : flags) {
                    skip_spaces(d);
                    if (d.empty() || (d.front() != '0' && d.front() != '1')) return std::nullopt;
                    f = d.front() == '1';
                    d.remove_prefix(1);
                }
                Point p;
                if (!pt(p)) return std::nullopt;
                arc_to(need().points, cur, rx, ry, rot, flags[0], flags[1], p);
                cur = p;
                break;
            }
            default: return std::nullopt;
        }
        last = c;
        last_control = control;
    }
    return out;
}

std::vector<Point> ellipse(double cx, double cy, double rx, double ry) {
    constexpr int n = 96;
    std::vector<Point> out;
    // Stops one step short of the full turn, because the caller marks the subpath closed and that
    // joins the last point to the first.
    for (int i = 0; i < n; ++i) {
        const double t = 2 * k_pi * i / n;
        out.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return out;
}

std::vector<Point> rounded_rect(double x, double y, double w, double h, double rx, double ry) {
    // Radii are cut to half the side, so opposite corners meet at most: a width of 10 with rx 8
    // gives 5. The bounds are in order because shape_of lets only positive sizes through.
    rx = std::clamp(rx, 0.0, w / 2);
    ry = std::clamp(ry, 0.0, h / 2);
    if (rx == 0 || ry == 0) return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    std::vector<Point> out{{x + rx, y}, {x + w - rx, y}};
    arc_to(out, out.back(), rx, ry, 0, false, true, {x + w, y + ry});
    out.push_back({x + w, y + h - ry});
    arc_to(out, out.back(), rx, ry, 0, false, true, {x + w - rx, y + h});
    out.push_back({x + rx, y + h});
    arc_to(out, out.back(), rx, ry, 0, false, true, {x, y + h - ry});
    out.push_back({x, y + ry});
    arc_to(out, out.back(), rx, ry, 0, false, true, {x + rx, y});
    out.pop_back();  // the start again
    return out;
}

// The subpaths of one shape element in its own units; nothing for an
// element that draws nothing, an error for one that cannot be read.
std::optional<std::vector<Subpath>> shape_of(const Element& e, std::string& error) {
    auto num = [&](std::string_view n) { return length(e, n).value_or(0); };
    if (e.name == "line") return std::vector<Subpath>{{{{num("x1"), num("y1")}, {num("x2"), num("y2")}}, false}};
    if (e.name == "polyline" || e.name == "polygon") {
        const auto v = numbers(e.get("points").value_or(""));
        Subpath s;
        // Takes the numbers in pairs and drops an odd one at the end: five numbers give two
        // points.
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) s.points.push_back({v[i], v[i + 1]});
        s.closed = e.name == "polygon";
        return std::vector<Subpath>{s};
    }
    if (e.name == "rect") {
        const double w = num("width"), h = num("height");
        // An empty list means there is nothing to draw, and read_drawing goes on to the next
        // element; returning no list at all would end the whole read.
        if (w <= 0 || h <= 0) return std::vector<Subpath>{};
        auto rx = length(e, "rx"), ry = length(e, "ry");
        // A single radius given stands for both: rx 2 alone rounds the corners by 2 each way. With
        // neither, both become 0 and the corners stay square.
        if (!ry) ry = rx;
        if (!rx) rx = ry;
        return std::vector<Subpath>{{rounded_rect(num("x"), num("y"), w, h, rx.value_or(0), ry.value_or(0)), true}};
    }
    if (e.name == "circle" || e.name == "ellipse") {
        const double rx = e.name == "circle" ? num("r") : num("rx"), ry = e.name == "circle" ? num("r") : num("ry");
        if (rx <= 0 || ry <= 0) return std::vector<Subpath>{};
        return std::vector<Subpath>{{ellipse(num("cx"), num("cy"), rx, ry), true}};
    }
    if (e.name == "path") {
        auto p = read_path(e.get("d").value_or(""));
        if (!p) error = "a path that cannot be read";
        return p;
    }
    return std::vector<Subpath>{};  // not a shape: draws nothing
}

}  // namespace

std::optional<Drawing> read_drawing(std::string_view svg, std::string& error) {
    auto all = elements(svg, error);
    if (!all) return std::nullopt;
    auto root = std::find_if(all->begin(), all->end(), [](const Element& e) { return e.name == "svg"; });
    if (root == all->end()) {
        error = "not an SVG document";
        return std::nullopt;
    }
    Drawing d;
    std::vector<double> box = numbers(root->get("viewBox").value_or(""));
    // The view box supplies a size that is absent or not a plain length, so width="100%" with a
    // box of 0 0 24 24 gives 24.
    d.width = length(*root, "width").value_or(box.size() == 4 ? box[2] : 0);
    d.height = length(*root, "height").value_or(box.size() == 4 ? box[3] : 0);
    if (!(d.width > 0) || !(d.height > 0)) {
        error = "the drawing has no size";
        return std::nullopt;
    }
    // The view box fills the document, centred, its aspect kept.
    Affine view;
    if (box.size() == 4 && box[2] > 0 && box[3] > 0) {
        // The smaller ratio lets the whole box fit. A 48 by 24 document with a box of 0 0 24 24
        // has ratios 2 and 1, so the scale is 1 and the spare 24 in width becomes a shift of 12.
        const double s = std::min(d.width / box[2], d.height / box[3]);
        view = {s, 0, 0, s, (d.width - box[2] * s) / 2 - box[0] * s, (d.height - box[3] * s) / 2 - box[1] * s};
    }
    Style root_style;
    root_style.take(*root);
    for (auto it = std::next(root); it != all->end(); ++it) {
        auto shape = shape_of(*it, error);
        if (!shape) return std::nullopt;
        if (shape->empty()) continue;
        // A fresh copy for each element, so what one shape sets does not carry over to the next.
        Style style = root_style;
        style.take(*it);
        Affine m = view;
        if (auto t = it->get("transform")) {
            auto own = read_transform(*t);
            if (!own) {
                error = "a transform that cannot be read";
                return std::nullopt;
            }
            // The element's own transform works in view box units, so it must come before the view
            // map.
            m = then(*own, view);
        }
        for (auto& sub : *shape) {
            Outline o;
            for (const Point& p : sub.points) o.points.push_back(m.apply(p));
            o.closed = sub.closed;
            o.fill = style.fill;
            // The points are already in document units, so the width is scaled to match: 1.5 in a
            // box shown at twice its size becomes 3. A width of 0 stands for no stroke.
            o.stroke_width = style.stroke ? style.stroke_width * m.scale() : 0;
            o.join = style.join;
            o.cap = style.cap;
            o.miter_limit = style.miter_limit;
            d.outlines.push_back(std::move(o));
        }
    }
    return d;
}

}  // namespace tarnwick::icons
