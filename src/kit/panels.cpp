/*
 * Divides the window into nested rectangles and lays widgets out inside them. Each begin function
 * pushes a record and a region, and its end function pops both, so pairs must nest strictly.
 * Panels cut strips from the innermost region's free rectangle, and a central area takes what is
 * left. Sizes that depend on content are measured at the end, kept under the id and used by the
 * next frame; a repaint is requested when a measure moves.
 */
#include "kit/panels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/context.hpp"
#include "kit/memory.hpp"
#include "base/repaint.hpp"
#include "theme/palette.hpp"

namespace tarnwick::ui::kit {
namespace {

// Dear ImGui's own background is off because paint_frame() draws the fill and stroke instead.
constexpr ImGuiWindowFlags k_plain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse |
                                     ImGuiWindowFlags_NoNav;

// What a framed child window needs to finish: how to measure it.
struct Open {
    Id id;
    int kind;  // 0 panel, 1 central, 2 region, 3 area, 4 screen
    Side side;
    bool content_sized;
    // The rectangle settled at begin. Most end functions return it as it is, but end_area() keeps
    // only its top-left corner and works out the rest from the content.
    ImRect outer;
    Margin margin;
    // A fixed outer width, margins included; when set, end_area() reports it in place of the
    // measured width.
    std::optional<float> width = std::nullopt;
    bool hidden = false;  // drawn at opacity 0: its size is not known yet
};

// One stack serves all kinds, so the kind asserted by an end function catches pairs that cross,
// such as end_panel() while a region inside it is still open.
std::vector<Open>& opened() { return detail::frame_stack<Open>(); }

// Panels keep a single float here and areas an ImVec2. recall() checks the type, so an id that
// switches between the two starts again without a measure.
Id measure_id(Id id) { return id_of(id, "content-size"); }

// Makes the current window's layout start inside `margin` of `outer`.
void set_inside(ImGuiWindow* w, const ImRect& outer, const Margin& margin) {
    ImVec2 start{outer.Min.x + margin.left, outer.Min.y + margin.top};
    // The end never goes before the start: with an outer width of 10 and margins of 8 and 8, both
    // land at 8 and the inside is empty rather than inverted.
    ImVec2 end{std::max(start.x, outer.Max.x - margin.right), std::max(start.y, outer.Max.y - margin.bottom)};
    // The start and the furthest point are set equal, so content_size() counts from zero and
    // leaves the margins out.
    w->DC.CursorPos = w->DC.CursorStartPos = w->DC.CursorMaxPos = w->DC.IdealMaxPos = start;
    w->DC.CursorPosPrevLine = start;
    // Dear ImGui returns to the window position plus this indent after each item; without it the
    // second line would lose the left margin.
    w->DC.Indent.x = start.x - w->Pos.x;
    w->DC.GroupOffset.x = 0;
    w->WorkRect = w->ContentRegionRect = ImRect(start, end);
    w->ParentWorkRect = w->WorkRect;
}

void begin_child_at(Id id, const ImRect& rect, const Frame& frame) {
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0);
    // BeginChild() reads a size of 0 as all the remaining space, so a panel squeezed to nothing
    // would otherwise fill its parent.
    ImVec2 size{std::max(1.f, rect.GetWidth()), std::max(1.f, rect.GetHeight())};
    ImGui::BeginChild(id, size, ImGuiChildFlags_None, k_plain | ImGuiWindowFlags_NoScrollbar);
    ImGui::PopStyleVar(3);
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    // Painted before any content, so the frame lies underneath it.
    paint_frame(w->DrawList, rect, frame);
    set_inside(w, rect, frame.margin);
    detail::kit().regions.push_back({w->WorkRect});
}

// The measured content of the current window since set_inside.
ImVec2 content_size() {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    return {std::max(0.f, w->DC.CursorMaxPos.x - w->DC.CursorStartPos.x),
            std::max(0.f, w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y)};
}

void keep_measure(Id id, float value) {
    auto last = recall_float(measure_id(id));
    // Compares with the kept value, not the previous frame's, so slow drift still adds up: from
    // 100, a measure of 100.4 is ignored and 100.6 is stored.
    if (!last || std::abs(*last - value) > 0.5f) {
        remember_float(measure_id(id), value);
        repaint::request();
    }
}

detail::Region& region() {
    auto& regions = detail::kit().regions;
    IM_ASSERT(!regions.empty() && "panels need begin_screen() or an enclosing panel");
    return regions.back();
}

}  // namespace

void paint_frame(ImDrawList* list, const ImRect& rect, const Frame& frame) {
    if (frame.fill.a > 0) list->AddRectFilled(rect.Min, rect.Max, to_draw(frame.fill), frame.rounding);
    if (frame.stroke.a > 0 && frame.stroke_width > 0) {
        // Moves the outline inwards by half its width and tightens the corners to match: a 2 wide
        // stroke on a rounding of 8 is drawn with 7.
        float h = frame.stroke_width * 0.5f;
        list->AddRect({rect.Min.x + h, rect.Min.y + h}, {rect.Max.x - h, rect.Max.y - h}, to_draw(frame.stroke),
                      std::max(0.f, frame.rounding - h), 0, frame.stroke_width);
    }
}

void begin_screen(Id id) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->WorkPos);
    ImGui::SetNextWindowSize(vp->WorkSize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    char name[32];
    std::snprintf(name, sizeof name, "##screen-%08X", id);
    // NoBringToFrontOnFocus keeps a click on the screen from raising it over the areas floating
    // above.
    ImGui::Begin(name, nullptr,
                 k_plain | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::PopStyleVar(3);
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    ImRect all(vp->WorkPos, {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y});
    set_inside(w, all, {});
    // The root region, which panels need before they can be cut.
    detail::kit().regions.push_back({all});
    opened().push_back({id, 4, Side::Top, false, all, {}});
}

void end_screen() {
    IM_ASSERT(!opened().empty() && opened().back().kind == 4);
    opened().pop_back();
    detail::kit().regions.pop_back();
    ImGui::End();
}

void begin_panel(Id id, Side side, const Frame& frame, std::optional<float> size) {
    auto& reg = region();
    const bool vertical = side == Side::Left || side == Side::Right;
    // A given size is the whole outer extent, while a measure covers the content only and gets the
    // margins added: 40 with margins of 8 and 8 gives 56. An unmeasured panel is just its margins
    // thick for its first frame.
    float extent = size ? *size
                        : recall_float(measure_id(id)).value_or(0.f) +
                              (vertical ? frame.margin.left + frame.margin.right : frame.margin.top + frame.margin.bottom);
    // A reference into the enclosing region, so the cuts below last for the siblings that follow.
    // Order decides the corners: a top panel begun before a left one spans the full width.
    ImRect& f = reg.free;
    ImRect r = f;
    switch (side) {
        case Side::Top:
            // Limited to what is free, so a panel asking for 56 where 30 is left takes 30 and the
            // free height becomes 0, not negative.
            extent = std::min(extent, f.GetHeight());
            r.Max.y = f.Min.y + extent;
            f.Min.y = r.Max.y;
            break;
        case Side::Bottom:
            extent = std::min(extent, f.GetHeight());
            r.Min.y = f.Max.y - extent;
            f.Max.y = r.Min.y;
            break;
        case Side::Left:
            extent = std::min(extent, f.GetWidth());
            r.Max.x = f.Min.x + extent;
            f.Min.x = r.Max.x;
            break;
        case Side::Right:
            extent = std::min(extent, f.GetWidth());
            r.Min.x = f.Max.x - extent;
            f.Max.x = r.Min.x;
            break;
    }
    opened().push_back({id, 0, side, !size, r, frame.margin});
    begin_child_at(id, r, frame);
}

ImRect end_panel() {
    IM_ASSERT(!opened().empty() && opened().back().kind == 0 && "end_panel without begin_panel");
    Open o = opened().back();
    opened().pop_back();
    if (o.content_sized) {
        // Read before EndChild(), which makes the parent the current window again.
        ImVec2 c = content_size();
        keep_measure(o.id, o.side == Side::Left || o.side == Side::Right ? c.x : c.y);
    }
    detail::kit().regions.pop_back();
    ImGui::EndChild();
    return o.outer;
}

void begin_central(Id id, const Frame& frame) {
    // Takes the free rectangle without reducing it, so begin it after the region's panels; a panel
    // begun later would be cut from the same space and overlap.
    ImRect r = region().free;
    opened().push_back({id, 1, Side::Top, false, r, frame.margin});
    begin_child_at(id, r, frame);
}

ImRect end_central() {
    IM_ASSERT(!opened().empty() && opened().back().kind == 1 && "end_central without begin_central");
    Open o = opened().back();
    opened().pop_back();
    detail::kit().regions.pop_back();
    ImGui::EndChild();
    return o.outer;
}

// Uses the caller's rectangle and leaves the enclosing free space untouched.
void begin_region(Id id, const ImRect& rect, const Frame& frame) {
    opened().push_back({id, 2, Side::Top, false, rect, frame.margin});
    begin_child_at(id, rect, frame);
}

ImRect end_region() {
    IM_ASSERT(!opened().empty() && opened().back().kind == 2 && "end_region without begin_region");
    Open o = opened().back();
    opened().pop_back();
    detail::kit().regions.pop_back();
    ImGui::EndChild();
    return o.outer;
}

ImRect free_rect() { return region().free; }

void begin_area(Id id, ImVec2 pos, const Frame& frame, bool input, std::optional<float> width) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImVec2 size;
    auto measured = recall<ImVec2>(measure_id(id));
    // Without a measure the window reaches from `pos` to the lower right of the work area, which
    // gives the content room to be measured in.
    if (measured)
        size = {measured->x + frame.margin.left + frame.margin.right, measured->y + frame.margin.top + frame.margin.bottom};
    else
        size = {std::max(1.f, vp->WorkPos.x + vp->WorkSize.x - pos.x), std::max(1.f, vp->WorkPos.y + vp->WorkSize.y - pos.y)};
    if (width) size.x = *width;
    size = ImMax(size, {1, 1});
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    // The style's usual minimum window size would enlarge a smaller area beyond its measure.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1, 1});
    char name[32];
    std::snprintf(name, sizeof name, "##area-%08X", id);
    ImGuiWindowFlags flags = k_plain | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoFocusOnAppearing;
    if (!input) flags |= ImGuiWindowFlags_NoInputs;
    ImGui::Begin(name, nullptr, flags);
    ImGui::PopStyleVar(4);
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    // Drawing order is stacking order: an area begun later stands in front.
    ImGui::BringWindowToDisplayFront(w);
    ImRect outer(pos, {pos.x + size.x, pos.y + size.y});
    if (measured) paint_frame(w->DrawList, outer, frame);
    set_inside(w, outer, frame.margin);
    detail::kit().regions.push_back({w->WorkRect});
    opened().push_back({id, 3, Side::Top, true, outer, frame.margin, width, !measured});
    // Laid out but not shown until its size is known (the next frame). Dear
    // ImGui skips the items of a child window begun at no alpha at all, so
    // its style keeps the least trace of one: the scroll areas inside lay
    // out (and measure) their content in this frame as well.
    if (!measured) {
        push_opacity(0.f);
        ImGui::GetStyle().Alpha = 1e-6f;  // rounds to nothing in any colour
    }
}

void begin_area_sized(Id id, ImVec2 pos, ImVec2 size, const Frame& frame, bool input) {
    // Stored first so that begin_area() finds a measure and shows the area in its very first
    // frame. Margins come off here and go back on there: 200 with 8 and 8 is kept as 184.
    remember<ImVec2>(measure_id(id), {size.x - frame.margin.left - frame.margin.right,
                                      size.y - frame.margin.top - frame.margin.bottom});
    begin_area(id, pos, frame, input, size.x);
}

ImRect end_area() {
    IM_ASSERT(!opened().empty() && opened().back().kind == 3 && "end_area without begin_area");
    Open o = opened().back();
    opened().pop_back();
    // Matches the push in begin_area(), made only for an area that had no measure.
    if (o.hidden) pop_opacity();
    ImVec2 c = content_size();
    auto last = recall<ImVec2>(measure_id(o.id));
    if (!last || std::abs(last->x - c.x) > 0.5f || std::abs(last->y - c.y) > 0.5f) {
        remember(measure_id(o.id), c);
        repaint::request();
    }
    // Built from this frame's content, so the result can differ from the window drawn: at x 100,
    // content 184 wide with margins of 8 and 8 ends at 300.
    ImRect outer(o.outer.Min, {o.width ? o.outer.Min.x + *o.width : o.outer.Min.x + c.x + o.margin.left + o.margin.right,
                               o.outer.Min.y + c.y + o.margin.top + o.margin.bottom});
    remember_rect(id_of(o.id, "area-rect"), outer);
    detail::kit().regions.pop_back();
    ImGui::End();
    return outer;
}

// Answers from the last end_area() for this id, so asking before the area is drawn gives the
// earlier rectangle.
std::optional<ImRect> area_rect(Id id) { return recall_rect(id_of(id, "area-rect")); }

ImDrawList* layer_list(Layer layer) {
    switch (layer) {
        case Layer::Background:
            return ImGui::GetBackgroundDrawList();
        case Layer::Tooltip:
            return ImGui::GetForegroundDrawList();
        case Layer::Foreground:
            break;
    }
    auto& k = detail::kit();
    // The window is begun only while no pointer is held, then ended at once, since callers need
    // just its draw list. NoInputs lets the pointer through to what lies below.
    if (!k.foreground_layer) {
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(vp->Pos);
        ImGui::SetNextWindowSize(vp->Size);
        ImGui::Begin("##layer-foreground", nullptr,
                     k_plain | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoFocusOnAppearing);
        k.foreground_layer = ImGui::GetCurrentWindow();
        ImGui::End();
    }
    return k.foreground_layer->DrawList;
}

Clip::Clip(ImDrawList* l, const ImRect& rect, bool intersect) : list(l) {
    list->PushClipRect(rect.Min, rect.Max, intersect);
}

// Pops whichever clip is on top of the list, so clips on one list must end in reverse order, as
// nested scopes do.
Clip::~Clip() { list->PopClipRect(); }

Frame page_bar() {
    // Colours are copied from the palette active now; ask again after a theme change.
    const theme::Palette& p = theme::active();
    Frame bar;
    bar.fill = p.bar_bg;
    bar.stroke = p.border;
    bar.stroke_width = 1;
    bar.margin = {8, 8, 0, 0};
    return bar;
}

}  // namespace tarnwick::ui::kit
