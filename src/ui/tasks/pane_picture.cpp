#include "ui/tasks/pane_picture.hpp"

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>

#include "base/repaint.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/scale.hpp"
#include "kit/focus.hpp"
#include "kit/keep.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/snapshot.hpp"

namespace tarnwick::tasks {
namespace {

namespace kit = ui::kit;

// Besides the task state and the people: what the picture depends on.
struct Inputs {
    ImVec2 top{0, 0}, available{0, 0}, viewport{0, 0};
    ImVec4 clip{0, 0, 0, 0};
    bool alone = false;
    const theme::Palette* palette = nullptr;
    float points = 1;
    ImVec2 pixels{1, 1};
    std::uint64_t fonts = 0;
    ImTextureID atlas = nullptr;
    ImGuiID active = 0, nav = 0;
    ImGuiWindow* nav_window = nullptr;
    bool nav_hidden = true;
    kit::Id focus = 0;
};

bool same(ImVec2 x, ImVec2 y) { return x.x == y.x && x.y == y.y; }

bool operator==(const Inputs& a, const Inputs& b) {
    return same(a.top, b.top) && same(a.available, b.available) && same(a.viewport, b.viewport) &&
           a.clip.x == b.clip.x && a.clip.y == b.clip.y && a.clip.z == b.clip.z && a.clip.w == b.clip.w &&
           a.alone == b.alone && a.palette == b.palette && a.points == b.points && same(a.pixels, b.pixels) &&
           a.fonts == b.fonts && a.atlas == b.atlas && a.active == b.active && a.nav == b.nav &&
           a.nav_window == b.nav_window && a.nav_hidden == b.nav_hidden && a.focus == b.focus;
}

// The lists' scroll area as Dear ImGui keeps it from frame to frame.
struct Area {
    ImVec2 pos{0, 0}, size{0, 0}, scroll{0, 0}, target{0, 0}, max{0, 0}, content{0, 0};
    bool operator==(const Area& o) const {
        return same(pos, o.pos) && same(size, o.size) && same(scroll, o.scroll) && same(target, o.target) &&
               same(max, o.max) && same(content, o.content);
    }
};

Area area_of(const ImGuiWindow* w) {
    if (!w) return {};
    return {w->Pos, w->SizeFull, w->Scroll, w->ScrollTarget, w->ScrollMax, w->ContentSize};
}

struct Picture {
    bool valid = false;  // the picture may stand in for a drawing from `tasks`
    bool have_tasks = false;
    Tasks tasks;  // as the last drawing left them
    Ctx ctx;
    Inputs inputs;
    Inputs next;  // of the drawing under way
    Inputs last;  // of the drawing before
    ImGuiWindow* scroll = nullptr;
    Area area;  // the scroll area after the last drawing (while valid: the picture's)
    ImRect region;  // what the picture covers
    // The lists' scroll area as the picture's drawing began and filled it.
    ImGuiID area_id = 0;
    ImVec2 area_content{0, 0};
    std::vector<kit::WidgetEntry> log;
};

bool enabled = true;
PanePictureCounts counts;
ImRect last_region;

kit::Id picture_id() { return kit::id_of("tasks-picture"); }
Picture& picture() { return kit::keep<Picture>(kit::id_of("tasks-picture-state")); }

Inputs inputs_now(bool alone) {
    const ImGuiContext& g = *GImGui;
    Inputs in;
    in.top = ImGui::GetCursorScreenPos();
    in.available = kit::available();
    in.viewport = ImGui::GetMainViewport()->Size;
    in.clip = ImGui::GetWindowDrawList()->_CmdHeader.ClipRect;
    in.alone = alone;
    in.palette = &theme::active();
    in.points = theme::pixels_per_point();
    in.pixels = g.IO.DisplayFramebufferScale;
    in.fonts = theme::fonts().generation();
    in.atlas = g.IO.Fonts->TexID;
    in.active = g.ActiveId;
    in.nav = g.NavId;
    in.nav_window = g.NavWindow;
    in.nav_hidden = g.NavDisableHighlight;
    in.focus = kit::focused_id().value_or(0);
    return in;
}

bool same_people(const Ctx& a, const Ctx& b) {
    if (a.me != b.me || a.admin != b.admin || a.room_owner != b.room_owner || a.people != b.people ||
        a.avatars.size() != b.avatars.size())
        return false;
    for (const auto& [id, pic] : a.avatars) {
        auto it = b.avatars.find(id);
        if (it == b.avatars.end() || it->second.texture != pic.texture || it->second.size.x != pic.size.x ||
            it->second.size.y != pic.size.y)
            return false;
    }
    return true;
}

// States of the pane whose drawing reacts to keys, time or the service, or
// lays out more than the rows: always drawn.
bool busy(const Tasks& t) {
    return !t.expanded.empty() || t.stuck_note || t.editing || t.renaming || t.new_list || t.confirm_list ||
           t.confirm_task || t.confirm_comment || t.focus_list || t.pending_focus;
}

// Nothing outside the pane is about to reach into it: the pointer is away
// from it (this frame and the last), no popup, drag, window move or
// keyboard move is under way, no focus is waiting to be given, and no key
// is down while the keyboard's window is its scroll area.
bool undisturbed(const ImRect& region, const ImGuiWindow* scroll) {
    const ImGuiContext& g = *GImGui;
    ImRect near = region;
    near.Expand(4.f);
    auto in = [&](ImVec2 m) { return ImGui::IsMousePosValid(&m) && near.Contains(m); };
    if (in(g.IO.MousePos) || in(g.IO.MousePosPrev)) return false;
    if (g.OpenPopupStack.Size > 0 || g.DragDropActive || g.NavAnyRequest || g.NavWindowingTarget || g.MovingWindow ||
        g.NavActivateId || g.NavActivateDownId || g.NavActivatePressedId)
        return false;
    if (kit::focus_requested()) return false;
    // The keyboard's window being the scroll area, a key may scroll it
    // (Page Down) before anything is laid out.
    for (const ImGuiWindow* w = g.NavWindow; w; w = w->ParentWindow)
        if (scroll && w == scroll)
            for (int key = ImGuiKey_NamedKey_BEGIN; key < ImGuiKey_NamedKey_END; ++key)
                if (ImGui::IsKeyDown(static_cast<ImGuiKey>(key))) return false;
    return true;
}

}  // namespace

PaneStart pane_from_picture(const Tasks& tasks, const Ctx& ctx, bool alone) {
    Picture& pic = picture();
    PaneStart start;
    const Inputs in = inputs_now(alone);
    start.same_tasks = pic.have_tasks && tasks == pic.tasks;
    if (enabled && pic.valid && start.same_tasks && in == pic.inputs && same_people(ctx, pic.ctx) &&
        undisturbed(pic.region, pic.scroll) && !theme::fonts().pending() && kit::snapshot_ready(picture_id(), pic.region)) {
        // The same place in the layout as the drawing took. The scroll area
        // is kept open, empty but as large as its content, so that Dear
        // ImGui keeps its offset and finds it under the pointer next frame.
        kit::draw_snapshot(picture_id(), ImGui::GetWindowDrawList());
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
        kit::allocate({in.available.x, pic.area.pos.y - in.top.y});
        ImGui::SetCursorScreenPos(pic.area.pos);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0);
        ImGui::BeginChild(pic.area_id, pic.area.size, ImGuiChildFlags_None,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                              ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar(2);
        ImGui::ItemSize(pic.area_content);
        ImGui::EndChild();
        ImGui::PopStyleVar();
        for (const auto& e : pic.log) kit::log_widget(e);
        last_region = pic.region;
        ++counts.reused;
        start.reused = true;
        return start;
    }
    ImGuiContext& g = *GImGui;
    pic.next = in;
    start.top = in.top;
    start.width = in.available.x;
    start.dl = ImGui::GetWindowDrawList();
    start.vertices = start.dl->VtxBuffer.Size;
    start.log = kit::widget_log_so_far().size();
    start.memory = kit::memory_changes();
    start.repaints = repaint::asked();
    // Whether the active item lives in the pane: it is kept alive only by
    // its own drawing.
    start.alive = g.ActiveIdIsAlive;
    g.ActiveIdIsAlive = 0;
    return start;
}

void pane_drawn(const PaneStart& start, const Tasks& tasks, const Ctx& ctx, ImGuiWindow* scroll) {
    ImGuiContext& g = *GImGui;
    const bool active_inside = g.ActiveIdIsAlive != 0;
    if (!active_inside) g.ActiveIdIsAlive = start.alive;
    Picture& pic = picture();
    const ImVec2 end = ImGui::GetCursorScreenPos();
    ImRect region(start.top, {start.top.x + start.width, end.y});
    // What the header drew, should any of it reach beyond the pane's rows.
    const ImRect clip(start.dl->_CmdHeader.ClipRect);
    for (int i = start.vertices; i < start.dl->VtxBuffer.Size; ++i) {
        const ImVec2 p = start.dl->VtxBuffer[i].pos;
        if (clip.Contains(p)) region.Add(p);
    }
    // The scroll area reaches into the pane's margin, where its bar stands.
    if (scroll) {
        ImRect area_rect(scroll->Pos, {scroll->Pos.x + scroll->Size.x, scroll->Pos.y + scroll->Size.y});
        area_rect.ClipWith(clip);
        if (area_rect.GetWidth() > 0 && area_rect.GetHeight() > 0) region.Add(area_rect);
    }
    last_region = region;
    const Area area = area_of(scroll);
    // The same place, palette, scale and fonts as the drawing before: the
    // first frame at a new window size may still go to the old buffer.
    const bool same_inputs = pic.next == pic.last;
    pic.last = pic.next;
    const bool same_tasks = start.same_tasks && tasks == pic.tasks;
    // A drawing that changed nothing it starts from: the next would draw the same.
    bool settled = same_tasks && same_inputs && area == pic.area && kit::memory_changes() == start.memory &&
                   repaint::asked() == start.repaints && !active_inside && !busy(tasks) && !theme::fonts().pending() &&
                   scroll && scroll->DC.ChildWindows.Size == 0 && undisturbed(region, scroll);
    const auto& log = kit::widget_log_so_far();
    // Nothing of the pane holds the keyboard, nor is pressed. (Dear ImGui's
    // keyboard item may be in it: its highlight is among the inputs, and a
    // key that acts on it or moves it draws the pane.)
    for (std::size_t i = start.log; settled && i < log.size(); ++i)
        settled = !log[i].focused && log[i].id != g.ActiveId;
    if (!same_tasks) {
        pic.tasks = tasks;
        pic.have_tasks = true;
    }
    pic.area = area;
    pic.valid = settled && enabled;
    if (!pic.valid) {
        kit::forget_snapshot(picture_id());
        return;
    }
    pic.ctx = ctx;
    pic.inputs = pic.next;
    pic.scroll = scroll;
    pic.region = region;
    pic.area_id = scroll->ChildId;  // the id it was begun with
    pic.area_content = {scroll->DC.CursorMaxPos.x - scroll->DC.CursorStartPos.x,
                        scroll->DC.CursorMaxPos.y - scroll->DC.CursorStartPos.y};
    pic.log.assign(log.begin() + static_cast<std::ptrdiff_t>(start.log), log.end());
    // Taken where the renderer has drawn the whole pane: its rows' area is
    // drawn after the window that holds the header.
    kit::take_snapshot(picture_id(), scroll->DrawList, region);
    ++counts.taken;
}

void set_pane_pictures(bool on) { enabled = on; }
PanePictureCounts pane_picture_counts() { return counts; }
ImRect pane_picture_region() { return last_region; }

}  // namespace tarnwick::tasks
