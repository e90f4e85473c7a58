#include "kit/overlay.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "kit/context.hpp"
#include "kit/focus.hpp"
#include "kit/input.hpp"
#include "kit/memory.hpp"

namespace tarnwick::ui::kit {
namespace {

// The floating layers (menus, cards) drawn in this frame and the last, with
// the controls that opened them: what is under them answers no hover.
struct Floating {
    int frame = -1;
    std::vector<FloatingLayer> last, now;
};

Floating& floating() {
    static thread_local Floating f;
    if (f.frame != ImGui::GetFrameCount()) {
        // A frame that drew none leaves the next one clear.
        f.last = f.frame == ImGui::GetFrameCount() - 1 ? std::move(f.now) : std::vector<FloatingLayer>{};
        f.now.clear();
        f.frame = ImGui::GetFrameCount();
    }
    return f;
}

struct OpenOverlay {
    Id id;
    ModalOptions modal;
    ImGuiWindow* backdrop = nullptr;
    bool close = false;  // asked for from inside (close_modal)
};

// The modal that ended last in a frame stands in front of the others: only
// it answers Escape. The frame's input was given against the last frame's
// stack, so the top-most of the last frame is the one that may take it.
struct ModalOrder {
    int frame = -1;
    Id top_last = 0;  // the top-most modal of the last frame that drew one
    Id top_now = 0;   // the top-most so far in this frame
};

ModalOrder& order() {
    static thread_local ModalOrder o;
    if (o.frame != ImGui::GetFrameCount()) {
        o.top_last = o.top_now;
        o.top_now = 0;
        o.frame = ImGui::GetFrameCount();
    }
    return o;
}

std::vector<OpenOverlay>& overlays() {
    static thread_local std::vector<OpenOverlay> stack;
    // A frame left unfinished (a failed check) leaves nothing for the next.
    static thread_local int frame = -1;
    if (frame != ImGui::GetFrameCount()) {
        stack.clear();
        frame = ImGui::GetFrameCount();
    }
    return stack;
}

// Rectangles of the areas that ended inside an overlay: a press on a popup
// opened from a modal is not a press on the modal's backdrop.
struct OpenPopup {
    Id id;
    bool close = false;
};

std::vector<OpenPopup>& popups() {
    static thread_local std::vector<OpenPopup> stack;
    // A frame left unfinished (a failed check) leaves nothing for the next.
    static thread_local int frame = -1;
    if (frame != ImGui::GetFrameCount()) {
        stack.clear();
        frame = ImGui::GetFrameCount();
    }
    return stack;
}

std::vector<ImRect>& inner_rects() {
    static thread_local std::vector<ImRect> rects;
    // A frame left unfinished (a failed check) leaves nothing for the next.
    static thread_local int frame = -1;
    if (frame != ImGui::GetFrameCount()) {
        rects.clear();
        frame = ImGui::GetFrameCount();
    }
    return rects;
}

bool escape_pressed(Id id) { return take_key(id_of(id, "escape"), ImGuiKey_Escape); }

}  // namespace

void begin_modal(Id id, const ModalOptions& options) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // The backdrop: a full-window area in front of everything drawn so far.
    char name[40];
    std::snprintf(name, sizeof name, "##backdrop-%08X", id);
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::PopStyleVar(2);
    ImGuiWindow* backdrop = ImGui::GetCurrentWindow();
    ImGui::BringWindowToDisplayFront(backdrop);
    backdrop->DrawList->AddRectFilled(vp->Pos, {vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y},
                                      to_draw(options.backdrop));
    ImGui::End();
    order();

    ImVec2 size{options.width, recall_float(id_of(id, "modal-height")).value_or(0.f)};
    ImVec2 pos = options.pos.value_or(ImVec2{std::floor(vp->Pos.x + (vp->Size.x - size.x) * 0.5f),
                                             std::floor(vp->Pos.y + std::max(0.f, vp->Size.y - size.y) * 0.5f)});
    overlays().push_back({id, options, backdrop, false});
    inner_rects().clear();
    begin_area(id, pos, options.frame, true, options.width);
    mark_key_layer();
}

ModalResult end_modal() {
    IM_ASSERT(!overlays().empty() && "end_modal without begin_modal");
    OpenOverlay o = overlays().back();
    overlays().pop_back();
    ModalResult r;
    r.rect = end_area();
    remember_float(id_of(o.id, "modal-height"), r.rect.GetHeight());
    ModalOrder& stack = order();
    const bool top = stack.top_last == o.id;
    stack.top_now = o.id;
    r.close = o.close;
    if (top && o.modal.close_on_escape && escape_pressed(o.id)) r.close = true;
    // A press lands on the window in front of the pointer: a backdrop only
    // when its modal is the top-most, and never a popup opened from it.
    if (o.modal.close_on_backdrop && pressed_outside({r.rect}) && GImGui->HoveredWindow == o.backdrop) {
        bool inner = false;
        if (auto p = pointer_pos())
            for (const ImRect& q : inner_rects()) inner |= q.Contains(*p);
        if (!inner) r.close = true;
    }
    inner_rects().clear();
    return r;
}

void close_modal() {
    IM_ASSERT(!overlays().empty() && "close_modal outside a modal");
    if (!overlays().empty()) overlays().back().close = true;
}

ImVec2 place_popup(const ImRect& anchor, ImVec2 size, float gap, float margin) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const float left = vp->Pos.x + margin, right = vp->Pos.x + vp->Size.x - margin;
    const float top = vp->Pos.y + margin, bottom = vp->Pos.y + vp->Size.y - margin;
    float x = std::clamp(anchor.Min.x, left, std::max(left, right - size.x));
    float y = anchor.Max.y + gap;
    if (y + size.y <= bottom) return {x, y};
    // No room below: beside the anchor, ending level with it, so the control
    // above the anchor (a row's neighbour in a list) stays uncovered; above
    // it only when neither side has room.
    const float beside_y = std::max(top, std::min(anchor.Max.y, bottom) - size.y);
    if (anchor.Min.x - gap - size.x >= left) return {anchor.Min.x - gap - size.x, beside_y};
    if (anchor.Max.x + gap + size.x <= right) return {anchor.Max.x + gap, beside_y};
    if (anchor.Min.y - gap - size.y >= top) y = anchor.Min.y - gap - size.y;
    return {x, std::max(top, y)};
}

void begin_popup(Id id, ImVec2 pos, const Frame& frame) {
    popups().push_back({id});
    begin_area(id, pos, frame);
    mark_key_layer();
}

void close_popup() {
    IM_ASSERT(!popups().empty() && "close_popup outside a popup");
    if (!popups().empty()) popups().back().close = true;
}

PopupResult end_popup(const ImRect& anchor) {
    IM_ASSERT(!popups().empty() && "end_popup without begin_popup");
    OpenPopup p = popups().back();
    popups().pop_back();
    PopupResult r;
    r.rect = end_area();
    if (!overlays().empty()) inner_rects().push_back(r.rect);
    r.close = p.close || pressed_outside({r.rect, anchor}) || escape_pressed(p.id);
    if (!r.close) note_floating(r.rect, anchor);
    return r;
}

void note_floating(const ImRect& rect, const ImRect& opener) { floating().now.push_back({rect, opener}); }

std::vector<FloatingLayer> floating_layers() {
    Floating& f = floating();
    std::vector<FloatingLayer> all = f.last;
    all.insert(all.end(), f.now.begin(), f.now.end());
    return all;
}

bool floating_open() {
    const Floating& f = floating();
    return !f.last.empty() || !f.now.empty();
}

}  // namespace tarnwick::ui::kit
