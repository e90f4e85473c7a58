#include "kit/scroll.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "theme/palette.hpp"
#include "kit/context.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/widget_log.hpp"
#include "base/repaint.hpp"

namespace tarnwick::ui::kit {
namespace {

// Kept under the area's id between frames.
struct State {
    float content = 0;     // content height of the last frame
    float visible = 0;     // visible height of the last frame
    bool at_end = true;    // was at the end in the last frame
    bool jump = false;     // go to `jump_to` at the next frame
    float jump_to = 0;
    bool animating = false;
    float from = 0, to = 0;
    double start = 0;
    float grab = -1;       // bar drag: where the handle was grabbed (from its top)
    bool operator==(const State&) const = default;
};

struct Open {
    Id id;
    ScrollOptions options;
    State state;
    bool user_scrolled = false;
    std::optional<float> request;  // scroll_to_rect / scroll_to this frame
    bool request_animated = false;
    std::optional<ImRect> target;
    Align align = Align::Centre;
    bool bar_shown = false, bar_hovered = false, bar_held = false;
};

std::vector<Open>& open_areas() { return detail::frame_stack<Open>(); }

float ease_out(float t) { return 1.f - (1.f - t) * (1.f - t) * (1.f - t); }

float max_offset(const State& s) { return std::max(0.f, s.content - s.visible); }

struct Bar {
    ImRect track, handle;
    float travel;  // how far the handle moves
};

Bar bar_geometry(const ImRect& v, float offset, float content) {
    const float visible = v.GetHeight();
    const float track_h = visible - 4.f;
    const float handle_h = std::min(track_h, std::max(24.f, track_h * visible / content));
    const float max = std::max(0.f, content - visible);
    const float t = max > 0 ? std::clamp(offset / max, 0.f, 1.f) : 0.f;
    Bar b;
    b.track = ImRect({v.Max.x - 9.f, v.Min.y + 2.f}, {v.Max.x - 2.f, v.Max.y - 2.f});
    b.travel = track_h - handle_h;
    b.handle = ImRect({b.track.Min.x + 2.f, b.track.Min.y + b.travel * t}, {b.track.Max.x, b.track.Min.y + b.travel * t + handle_h});
    return b;
}

// Right after the child began, before the content, so the bar wins the
// pointer over whatever lies beneath it. Uses the last frame's content height.
bool bar_interaction(Id id, State& st, bool& hovered, bool& held) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImRect v = w->InnerRect;
    if (st.content <= v.GetHeight() + 0.5f) {
        st.grab = -1;
        return false;
    }
    Bar b = bar_geometry(v, w->Scroll.y, st.content);
    const Id bar_id = id_of(id, "scroll-bar");
    ImGui::ItemAdd(b.track, bar_id, nullptr, ImGuiItemFlags_NoNav);
    ImGui::ButtonBehavior(b.track, bar_id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
    if (!held) {
        st.grab = -1;
        return true;
    }
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (st.grab < 0) st.grab = b.handle.Contains(mouse) ? mouse.y - b.handle.Min.y : b.handle.GetHeight() * 0.5f;
    const float top = std::clamp(mouse.y - st.grab - b.track.Min.y, 0.f, b.travel);
    const float max = std::max(0.f, st.content - v.GetHeight());
    const float to = b.travel > 0 ? top / b.travel * max : 0.f;
    if (std::abs(to - w->Scroll.y) > 0.1f) {
        st.jump = true;
        st.jump_to = to;
        st.animating = false;
        repaint::request();
    }
    return true;
}

}  // namespace

void begin_scroll(Id id, const ScrollOptions& options) {
    auto& k = detail::kit();
    State st = recall<State>(id).value_or(State{});
    ImVec2 avail = ImGui::GetContentRegionAvail();
    float height = avail.y;
    if (options.max_height) height = std::min(height, *options.max_height);
    if (options.shrink) height = std::min(height, st.content);
    height = std::max(1.f, height);

    // The offset the child window had at the end of the last frame.
    float current = recall_float(id_of(id, "offset")).value_or(0.f);
    std::optional<float> want;
    bool user = false;
    const double now = ImGui::GetTime();
    if (options.shift != 0.f) {
        if (st.jump) st.jump_to += options.shift;
        if (st.animating) {
            st.from += options.shift;
            st.to += options.shift;
        }
        // Held at the end, the end is what stays.
        const bool held = options.stick_to_end && st.at_end;
        if (!st.jump && !st.animating && !held) want = current + options.shift;
    }
    if (options.offset) {
        want = *options.offset;
        st.animating = false;
        st.jump = false;
    } else if (st.jump) {
        want = st.jump_to;
        st.jump = false;
    } else if (st.animating) {
        float t = options.animation_seconds > 0 ? static_cast<float>((now - st.start) / options.animation_seconds) : 1.f;
        if (t >= 1.f) {
            want = st.to;
            st.animating = false;
        } else {
            want = st.from + (st.to - st.from) * ease_out(t);
            repaint::request();
        }
    }
    const float wheel = ImGui::GetIO().MouseWheel;
    if (k.wheel_target == id && wheel != 0.f) {
        float base = want.value_or(current);
        const float end = options.content ? std::max(0.f, *options.content - st.visible) : max_offset(st);
        want = std::clamp(base - wheel * k_wheel_points, 0.f, end);
        st.animating = false;
        user = true;
    }
    // A huge offset that the window clamps to its end (FLT_MAX would mean "no target").
    if (!want && options.stick_to_end && st.at_end && !user) want = 1e9f;

    if (want) ImGui::SetNextWindowScroll({-1.f, std::max(0.f, *want)});
    if (options.content) ImGui::SetNextWindowContentSize({0.f, *options.content});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0);
    ImGui::BeginChild(id, {std::max(1.f, avail.x), height}, ImGuiChildFlags_None,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground |
                          ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar(2);
    Open o;
    o.id = id;
    o.options = options;
    o.user_scrolled = user;
    o.bar_shown = bar_interaction(id, st, o.bar_hovered, o.bar_held);
    o.user_scrolled |= o.bar_held;
    o.state = st;
    open_areas().push_back(o);
}

bool inside_scroll_area() { return !open_areas().empty(); }

void scroll_to_rect(const ImRect& rect, Align align, bool animate) {
    IM_ASSERT(!open_areas().empty() && "scroll_to_rect outside a scroll area");
    auto& o = open_areas().back();
    o.target = rect;
    o.align = align;
    o.request_animated = animate;
    o.request.reset();
}

void scroll_to(float offset, bool animate) {
    IM_ASSERT(!open_areas().empty() && "scroll_to outside a scroll area");
    auto& o = open_areas().back();
    o.request = offset;
    o.request_animated = animate;
    o.target.reset();
}

ScrollOutput end_scroll() {
    IM_ASSERT(!open_areas().empty() && "end_scroll without begin_scroll");
    Open o = open_areas().back();
    open_areas().pop_back();
    auto& k = detail::kit();
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    State st = o.state;

    ScrollOutput out;
    out.offset = w->Scroll.y;
    out.visible = w->InnerRect;
    out.content_size = {std::max(0.f, w->DC.CursorMaxPos.x - w->DC.CursorStartPos.x),
                        std::max(0.f, w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y)};
    out.user_scrolled = o.user_scrolled;
    const float visible_h = out.visible.GetHeight();
    const float grew = out.content_size.y - st.content;
    st.content = out.content_size.y;
    st.visible = visible_h;
    const float max = max_offset(st);

    // Requests made inside the area this frame.
    std::optional<float> goal = o.request;
    if (o.target) {
        const ImRect& t = *o.target;
        const ImRect& v = out.visible;
        float delta = 0;
        switch (o.align) {
            case Align::Start: delta = t.Min.y - v.Min.y; break;
            case Align::End: delta = t.Max.y - v.Max.y; break;
            case Align::Centre: delta = t.GetCenter().y - v.GetCenter().y; break;
            case Align::Nearest:
                if (t.Min.y < v.Min.y) delta = t.Min.y - v.Min.y;
                else if (t.Max.y > v.Max.y) delta = std::min(t.Max.y - v.Max.y, t.Min.y - v.Min.y);
                break;
        }
        goal = out.offset + delta;
    }
    // A goal the area already stands at moves nothing: no frame is asked for
    // (a list that follows its end asks for its end every frame). Asked for
    // again while on the way there, the animation goes on rather than
    // starting over, or it would never arrive.
    if (goal) {
        float to = std::clamp(*goal, 0.f, max);
        if (std::abs(to - out.offset) > 0.5f) {
            const bool on_its_way = st.animating && std::abs(st.to - to) <= 0.5f;
            if (o.request_animated && o.options.animation_seconds > 0) {
                if (!on_its_way) {
                    st.animating = true;
                    st.from = out.offset;
                    st.to = to;
                    st.start = ImGui::GetTime();
                }
            } else {
                st.jump = true;
                st.jump_to = to;
            }
            repaint::request();
        }
    }

    // The overlay bar: painted over the content's right edge, no layout width.
    if (o.bar_shown && st.content > visible_h + 0.5f) {
        Bar bar = bar_geometry(out.visible, out.offset, st.content);
        const bool lit = o.bar_hovered || o.bar_held;
        // Seen at a glance on light cards as on dark ones.
        const Rgba handle = o.options.bar.value_or(theme::active().text_faint);
        Rgba colour = lit ? handle : scaled(handle, 0.6f);
        if (lit) bar.handle.Min.x -= 2.f;
        ImDrawList* list = w->DrawList;
        list->PushClipRect(w->Rect().Min, w->Rect().Max, false);
        list->AddRectFilled(bar.handle.Min, bar.handle.Max, to_draw(colour), bar.handle.GetWidth() * 0.5f);
        list->PopClipRect();
        log_widget({id_of(o.id, "scroll-bar"), Role::Other, "Scroll bar", bar.handle, true, false, ""});
    }

    // An initial offset beyond what the window allowed (its first frame knows
    // no content yet) is applied again in the next frame.
    if (o.options.offset && !goal && std::abs(out.offset - *o.options.offset) > 0.5f &&
        *o.options.offset <= max + 0.5f) {
        st.jump = true;
        st.jump_to = *o.options.offset;
        repaint::request();
    }

    // Stick-to-end: at the end, or held there while the content grows.
    out.at_end = out.offset >= max - 1.f;
    if (o.options.stick_to_end && o.state.at_end && !o.user_scrolled && !goal && !st.animating) {
        if (!out.at_end && grew > 0) repaint::request();
        st.at_end = true;
    } else {
        st.at_end = out.at_end && !(st.jump && st.jump_to < max - 1.f) && !st.animating;
    }

    // The wheel of the next frame goes to the innermost area under the pointer.
    if (k.wheel_next == 0 && ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)) k.wheel_next = o.id;

    remember(o.id, st);
    remember_float(id_of(o.id, "offset"), out.offset);
    ImGui::EndChild();
    return out;
}

}  // namespace tarnwick::ui::kit
