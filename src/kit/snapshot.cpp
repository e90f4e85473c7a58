/*
 * Copies a rectangle of the framebuffer into a texture and later draws it back as one unblended
 * quad. A take has two steps: take_snapshot() stores the pixel rectangle with the frame's scale,
 * origin and height in the Shot and queues a callback, and copy_pixels() makes the GL copy when
 * the renderer gets there. snapshot_ready() compares that stored geometry with the present window,
 * whereas draw_snapshot() looks at the ready flag alone, so ask the first before calling the
 * second. The Shot kept under an id is the state they all share.
 */
#include "kit/snapshot.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kit/keep.hpp"

namespace tarnwick::ui::kit {
namespace {

struct Shot {
    GLuint texture = 0;
    int tex_w = 0, tex_h = 0;
    // Asked for: the rectangle in points, and in framebuffer pixels (top
    // left origin) at the scale and display origin of that frame.
    ImRect asked;
    ImRect points;  // the whole pixels, back in points
    int x = 0, y = 0, w = 0, h = 0;
    ImVec2 scale{1, 1}, origin{0, 0};
    // Needed to turn rows counted from the top into GL's: with fb_h 1000, y 100 and h 50 the copy
    // starts at row 1000 - 100 - 50 = 850.
    int fb_h = 0;
    bool pending = false;  // a take waits for the renderer
    bool ready = false;

    Shot() = default;
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    // Dropped with the Dear ImGui context, before the window's GL context.
    ~Shot() {
        if (texture) glDeleteTextures(1, &texture);
    }
};

Shot& shot(Id id) { return keep<Shot>(id); }

// Runs inside the renderer: what is drawn so far is in the framebuffer.
void copy_pixels(const ImDrawList*, const ImDrawCmd* cmd) {
    // This is the address given to AddCallback() in take_snapshot(), so the Shot must not move or
    // die before the frame is rendered.
    auto* s = static_cast<Shot*>(cmd->UserCallbackData);
    const ImDrawData* dd = ImGui::GetDrawData();
    // The pixel rectangle only holds for the geometry it was worked out from. If the draw data
    // differs, it would name other pixels, so the take is dropped and stays not ready.
    if (!s->pending || !dd || dd->FramebufferScale.x != s->scale.x || dd->FramebufferScale.y != s->scale.y ||
        dd->DisplayPos.x != s->origin.x || dd->DisplayPos.y != s->origin.y ||
        static_cast<int>(dd->DisplaySize.y * dd->FramebufferScale.y) != s->fb_h) {
        s->pending = false;
        return;
    }
    s->pending = false;
    // Errors left by earlier GL calls are drained first, so the check at the end speaks for this
    // copy alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    if (!s->texture) glGenTextures(1, &s->texture);
    glBindTexture(GL_TEXTURE_2D, s->texture);
    // Storage is made anew only when the size changes. The first take always gets here, as tex_w
    // starts at 0 and take_snapshot() refuses empty rectangles.
    if (s->tex_w != s->w || s->tex_h != s->h) {
        // Nearest: each pixel comes back exactly as it was.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->w, s->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        s->tex_w = s->w;
        s->tex_h = s->h;
    }
    // GL counts rows from the bottom.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, s->x, s->fb_h - s->y - s->h, s->w, s->h);
    // The renderer goes on with its own drawing after the callback, so its binding is put back.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    s->ready = glGetError() == GL_NO_ERROR;
}

// The copy replaces what lies beneath, whatever its alpha.
void blending_off(const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); }

}  // namespace

void take_snapshot(Id id, ImDrawList* dl, const ImRect& rect) {
    Shot& s = shot(id);
    // Cleared before the early return below, so that an empty rectangle does not leave older
    // pixels passing as current.
    s.ready = false;
    s.pending = false;
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 origin = ImGui::GetMainViewport()->Pos;
    const ImVec2 scale = io.DisplayFramebufferScale;
    const int fb_w = static_cast<int>(io.DisplaySize.x * scale.x);
    const int fb_h = static_cast<int>(io.DisplaySize.y * scale.y);
    ImRect r = rect;
    r.ClipWithFull(ImRect(dl->GetClipRectMin(), dl->GetClipRectMax()));
    // Low edges round down and high edges up, so partly covered pixels are included: at scale 1.5,
    // points 10.5 to 20.5 become pixels 15 to 31.
    const int x0 = std::clamp(static_cast<int>(std::floor((r.Min.x - origin.x) * scale.x)), 0, fb_w);
    const int y0 = std::clamp(static_cast<int>(std::floor((r.Min.y - origin.y) * scale.y)), 0, fb_h);
    const int x1 = std::clamp(static_cast<int>(std::ceil((r.Max.x - origin.x) * scale.x)), 0, fb_w);
    const int y1 = std::clamp(static_cast<int>(std::ceil((r.Max.y - origin.y) * scale.y)), 0, fb_h);
    if (x1 <= x0 || y1 <= y0) return;
    // The rectangle is kept unclipped, because snapshot_ready() compares it exactly with what its
    // caller passes.
    s.asked = rect;
    s.x = x0;
    s.y = y0;
    s.w = x1 - x0;
    s.h = y1 - y0;
    s.scale = scale;
    s.origin = origin;
    s.fb_h = fb_h;
    s.points = ImRect({origin.x + x0 / scale.x, origin.y + y0 / scale.y}, {origin.x + x1 / scale.x, origin.y + y1 / scale.y});
    s.pending = true;
    dl->AddCallback(&copy_pixels, &s);
}

bool snapshot_ready(Id id, const ImRect& rect) {
    const Shot& s = shot(id);
    const ImGuiIO& io = ImGui::GetIO();
    return s.ready && s.texture && s.asked.Min.x == rect.Min.x && s.asked.Min.y == rect.Min.y &&
           s.asked.Max.x == rect.Max.x && s.asked.Max.y == rect.Max.y &&
           s.scale.x == io.DisplayFramebufferScale.x && s.scale.y == io.DisplayFramebufferScale.y &&
           s.origin.x == ImGui::GetMainViewport()->Pos.x && s.origin.y == ImGui::GetMainViewport()->Pos.y &&
           s.fb_h == static_cast<int>(io.DisplaySize.y * io.DisplayFramebufferScale.y);
}

void draw_snapshot(Id id, ImDrawList* dl) {
    const Shot& s = shot(id);
    if (!s.ready) return;
    dl->AddCallback(&blending_off, nullptr);
    const auto texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(s.texture));
    // The texture's row 0 is the bottom of the rectangle, so v runs from 1 at the top to 0.
    dl->AddImage(texture, s.points.Min, s.points.Max, {0, 1}, {1, 0});
    dl->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

// A copy still queued in a draw list finds pending false and does nothing.
void forget_snapshot(Id id) {
    Shot& s = shot(id);
    s.ready = false;
    s.pending = false;
}

}  // namespace tarnwick::ui::kit
