// Where a frame's pixels may differ from the frame before, read from Dear
// ImGui's draw lists: each list's triangles (with their clip rectangle and
// texture) are compared with the last frame's, and what lies between the
// first and the last that differ, in either frame, is damaged. Anything the
// lists cannot tell (the first frame, a resize, an exposure, the font atlas
// baked anew, lists that came or went) is the whole window.
#pragma once
#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::shell {

// A rectangle of framebuffer pixels, top row first: [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool operator==(const PixelRect&) const = default;
};

struct Damage {
    bool whole = true;
    std::vector<PixelRect> rects;  // when not whole; empty: nothing changed
};

class DamageTracker {
public:
    // This frame's damage against the last one compared; remembers this one.
    // `fb_w` x `fb_h` is the framebuffer, in pixels.
    Damage compare(const ImDrawData& data, int fb_w, int fb_h);
    // The next frame is whole, whatever its lists say.
    void forget() { lists_.clear(), valid_ = false; }

private:
    struct List {
        std::string owner;
        std::vector<std::uint64_t> triangles;  // one fingerprint each
        std::vector<ImVec4> boxes;             // their extent in points, clipped
    };
    std::vector<List> lists_;
    bool valid_ = false;
};

// Merges overlapping or nearby rectangles; more than `most` left, or most of
// the window covered, is the whole window.
Damage simplify(std::vector<PixelRect> rects, int fb_w, int fb_h, std::size_t most = 8);

}  // namespace tarnwick::shell
