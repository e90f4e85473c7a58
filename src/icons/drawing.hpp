// The icon drawings read into shapes: the small part of SVG they are written
// in (a root with its size, view box and presentation attributes; lines,
// polylines, polygons, paths, rectangles and circles, a transform on any of
// them), curves and arcs flattened to points in the document's units.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::icons {

struct Point {
    double x = 0, y = 0;
};

enum class Join { Miter, Round, Bevel };
enum class Cap { Butt, Round, Square };

// One subpath: stroked along its points, filled inside them when `fill`.
struct Outline {
    std::vector<Point> points;
    bool closed = false;
    bool fill = false;
    double stroke_width = 0;  // 0: not stroked
    Join join = Join::Miter;
    Cap cap = Cap::Butt;
    double miter_limit = 4;
};

struct Drawing {
    double width = 0, height = 0;  // the document's size
    std::vector<Outline> outlines;
};

// The drawing, or nothing with the reason in `error`.
std::optional<Drawing> read_drawing(std::string_view svg, std::string& error);

}  // namespace tarnwick::icons
