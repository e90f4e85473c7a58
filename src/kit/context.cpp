/*
 * Keeps one toolkit state per Dear ImGui context and ties its life to that context through hooks.
 * The first call to kit() creates the state and registers the hooks; from then on they reset
 * per-frame data before a frame, record input once it has been processed, and hand the finished
 * frame's results over to the next. The shutdown hook drops the state.
 */
#include "kit/context.hpp"

#include <memory>

namespace tarnwick::ui::kit::detail {
namespace {

struct Registry {
    std::unordered_map<ImGuiContext*, std::unique_ptr<Kit>> kits;
};

Registry& registry() {
    static Registry r;
    return r;
}

void on_new_frame(ImGuiContext* ctx, ImGuiContextHook*) {
    // The entry must exist: the hooks are registered only once kit() has created it.
    auto& k = *registry().kits.at(ctx);
    k.log.clear();
    k.regions.clear();
    k.rows.clear();
    k.foreground_layer = nullptr;
    k.key_layer = 0;
    // Swapping keeps the last frame's covers readable while this frame collects its own.
    k.last_covers.swap(k.covers);
    k.covers.clear();
    // Focus held by a widget that stopped drawing is gone.
    if (k.focus != 0 && !k.focus_seen) k.focus = 0;
    k.focus_seen = false;
    // The area found during the last frame takes the wheel now; if none registers again, the next
    // frame has no target.
    k.wheel_target = k.wheel_next;
    k.wheel_next = 0;
}

void on_new_frame_done(ImGuiContext* ctx, ImGuiContextHook*) {
    // Runs after Dear ImGui has read its input, so the wheel values and the time belong to the new
    // frame.
    if (ctx->IO.MouseWheel != 0.f || ctx->IO.MouseWheelH != 0.f) registry().kits.at(ctx)->last_scroll = ctx->Time;
}

void on_end_frame(ImGuiContext* ctx, ImGuiContextHook*) {
    auto& k = *registry().kits.at(ctx);
    IM_ASSERT(k.rows.empty() && "begin_row without end_row in this frame");
    if (k.foreground_layer) ImGui::BringWindowToDisplayFront(k.foreground_layer);
    // By now the frame's widgets have had their chance to claim the press. Reading before Dear
    // ImGui's own end-of-frame work matters, as that can make a window being dragged the active
    // item.
    if (ctx->IO.MouseClicked[0]) k.press_owner = ctx->ActiveId;
}

void on_end_frame_done(ImGuiContext* ctx, ImGuiContextHook*) {
    auto& k = *registry().kits.at(ctx);
    k.last_log.swap(k.log);
    k.last_key_layer = k.key_layer;
}

// Without this, a later context at the same address would find the old state and get no hooks.
void on_shutdown(ImGuiContext* ctx, ImGuiContextHook*) { registry().kits.erase(ctx); }

void hook(ImGuiContext* ctx, ImGuiContextHookType type, ImGuiContextHookCallback fn) {
    ImGuiContextHook h;
    h.Type = type;
    h.Callback = fn;
    // Dear ImGui copies the hook, so the local may go out of scope.
    ImGui::AddContextHook(ctx, &h);
}

}  // namespace

Kit& kit() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    IM_ASSERT(ctx && "the toolkit needs a Dear ImGui context");
    auto& slot = registry().kits[ctx];
    if (!slot) {
        slot = std::make_unique<Kit>();
        hook(ctx, ImGuiContextHookType_NewFramePre, &on_new_frame);
        hook(ctx, ImGuiContextHookType_NewFramePost, &on_new_frame_done);
        hook(ctx, ImGuiContextHookType_EndFramePre, &on_end_frame);
        hook(ctx, ImGuiContextHookType_EndFramePost, &on_end_frame_done);
        hook(ctx, ImGuiContextHookType_Shutdown, &on_shutdown);
    }
    return *slot;
}

}  // namespace tarnwick::ui::kit::detail
