/*
 * Fingerprints the triangles of a frame's draw lists and turns the changed stretch of each list
 * into a framebuffer rectangle to redraw. DamageTracker::compare hashes each triangle's corners
 * with its clip rectangle and texture, keeps its clipped extent, and matches both ends of each
 * list with the list at the same place in the call before. The extents left in between go through
 * to_pixels and then simplify, which joins close rectangles or settles for the whole window. Each
 * call replaces the remembered lists, so calls must follow the rendered frames in order.
 */
#include "shell/damage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarnwick::shell {
namespace {

// The result depends on the order of the values, so the same corners listed in another order count
// as a change.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

// Floats are taken by their bits, not their value: the slightest shift shows, and 0 and -0 differ.
std::uint64_t bits(float a, float b) {
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return static_cast<std::uint64_t>(x) << 32 | y;
}

std::uint64_t vertex(const ImDrawVert& v) {
    return mix(mix(bits(v.pos.x, v.pos.y), bits(v.uv.x, v.uv.y)), v.col);
}

// Extent in points of a damaged stretch of a list, into pixels, grown by
// two for the rasteriser's edges.
PixelRect to_pixels(const ImVec4& box, const ImVec2& origin, const ImVec2& scale, int fb_w, int fb_h) {
    // At scale 2 with the origin at 0, points 10.4 to 20.2 become pixels 18 to 43: floor 20 less
    // 2, ceiling 41 plus 2.
    PixelRect r;
    r.x0 = std::clamp(static_cast<int>(std::floor((box.x - origin.x) * scale.x)) - 2, 0, fb_w);
    r.y0 = std::clamp(static_cast<int>(std::floor((box.y - origin.y) * scale.y)) - 2, 0, fb_h);
    r.x1 = std::clamp(static_cast<int>(std::ceil((box.z - origin.x) * scale.x)) + 2, 0, fb_w);
    r.y1 = std::clamp(static_cast<int>(std::ceil((box.w - origin.y) * scale.y)) + 2, 0, fb_h);
    return r;
}

void grow(ImVec4& into, const ImVec4& b) {
    into.x = std::min(into.x, b.x), into.y = std::min(into.y, b.y);
    into.z = std::max(into.z, b.z), into.w = std::max(into.w, b.w);
}

bool near(const PixelRect& a, const PixelRect& b, int gap) {
    return a.x0 <= b.x1 + gap && b.x0 <= a.x1 + gap && a.y0 <= b.y1 + gap && b.y0 <= a.y1 + gap;
}

}  // namespace

Damage simplify(std::vector<PixelRect> rects, int fb_w, int fb_h, std::size_t most) {
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.width() <= 0 || r.height() <= 0; }),
                rects.end());
    // Rectangles that touch or nearly do become one: fewer passes to draw.
    for (bool merged = true; merged;) {
        // After a merge the search starts over, because the grown rectangle may now reach ones
        // already passed. Each merge removes a rectangle, so the loop ends.
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (near(rects[i], rects[j], 8)) {
                    rects[i] = {std::min(rects[i].x0, rects[j].x0), std::min(rects[i].y0, rects[j].y0),
                                std::max(rects[i].x1, rects[j].x1), std::max(rects[i].y1, rects[j].y1)};
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
    // No two rectangles left overlap, so the sum counts no pixel twice. In a 1000 x 800 window,
    // more than 400000 pixels make the damage whole.
    long area = 0;
    for (const auto& r : rects) area += static_cast<long>(r.width()) * r.height();
    Damage d;
    d.whole = rects.size() > most || area * 2 > static_cast<long>(fb_w) * fb_h;
    if (!d.whole) d.rects = std::move(rects);
    return d;
}

Damage DamageTracker::compare(const ImDrawData& data, int fb_w, int fb_h) {
    std::vector<List> now(static_cast<std::size_t>(data.CmdListsCount));
    bool unknown = false;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        List& out = now[static_cast<std::size_t>(l)];
        if (list._OwnerName) out.owner = list._OwnerName;
        out.triangles.reserve(static_cast<std::size_t>(list.IdxBuffer.Size / 3));
        out.boxes.reserve(static_cast<std::size_t>(list.IdxBuffer.Size / 3));
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) {
                unknown = true;  // what a callback draws is not in the lists
                continue;
            }
            // Clip rectangle and texture seed the hash of every triangle in the command, so a
            // change to either marks them all.
            const std::uint64_t base =
                mix(mix(mix(bits(cmd.ClipRect.x, cmd.ClipRect.y), bits(cmd.ClipRect.z, cmd.ClipRect.w)),
                        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID()))),
                    0);
            for (unsigned int i = 0; i + 2 < cmd.ElemCount; i += 3) {
                std::uint64_t h = base;
                ImVec4 box{1e30f, 1e30f, -1e30f, -1e30f};
                for (unsigned int k = 0; k < 3; ++k) {
                    const ImDrawVert& v = list.VtxBuffer[static_cast<int>(list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)] + cmd.VtxOffset)];
                    h = mix(h, vertex(v));
                    grow(box, {v.pos.x, v.pos.y, v.pos.x, v.pos.y});
                }
                // What is drawn of it lies inside its clip rectangle.
                box = {std::max(box.x, cmd.ClipRect.x), std::max(box.y, cmd.ClipRect.y), std::min(box.z, cmd.ClipRect.z),
                       std::min(box.w, cmd.ClipRect.w)};
                out.triangles.push_back(h);
                out.boxes.push_back(box);
            }
        }
    }
    // Lists are paired by position, so a different count, order or owner leaves nothing to pair;
    // result then keeps its default, the whole window.
    const bool comparable = valid_ && !unknown && now.size() == lists_.size() &&
                            std::equal(now.begin(), now.end(), lists_.begin(),
                                       [](const List& a, const List& b) { return a.owner == b.owner; });
    Damage result;
    if (comparable) {
        std::vector<PixelRect> rects;
        for (std::size_t l = 0; l < now.size(); ++l) {
            const List& a = lists_[l];
            const List& b = now[l];
            const std::size_t na = a.triangles.size(), nb = b.triangles.size();
            std::size_t head = 0;
            while (head < na && head < nb && a.triangles[head] == b.triangles[head]) ++head;
            // The tail stops where the head ended, so no triangle is matched twice. From A B C D
            // to A X C D, head is 1 and tail is 2, leaving B and X.
            std::size_t tail = 0;
            while (tail < na - head && tail < nb - head && a.triangles[na - 1 - tail] == b.triangles[nb - 1 - tail]) ++tail;
            if (head == na && head == nb) continue;
            ImVec4 box{1e30f, 1e30f, -1e30f, -1e30f};
            // Both frames' extents count: where something moved away, its old place must be
            // painted over too.
            for (std::size_t i = head; i < na - tail; ++i) grow(box, a.boxes[i]);
            for (std::size_t i = head; i < nb - tail; ++i) grow(box, b.boxes[i]);
            if (box.z <= box.x || box.w <= box.y) continue;  // only what was clipped away
            rects.push_back(to_pixels(box, data.DisplayPos, data.FramebufferScale, fb_w, fb_h));
        }
        result = simplify(std::move(rects), fb_w, fb_h);
    }
    // Stored after a whole frame as well, so that the next call has something to compare with.
    lists_ = std::move(now);
    valid_ = true;
    return result;
}

}  // namespace tarnwick::shell
