#include "theme/scale.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwick::theme {
namespace {

float g_scale = 1.f;
// Queued pointer events already converted (left over by input trickling).
int g_converted = 0;
// The contexts whose NewFrame reports what it left over.
std::vector<ImGuiContext*> g_counted;

// After NewFrame: the queued input events it left over are already in points.
void count_events_left(ImGuiContext* ctx, ImGuiContextHook*) { g_converted = ctx->InputEventsQueue.Size; }

void forget_context(ImGuiContext* ctx, ImGuiContextHook*) { std::erase(g_counted, ctx); }

void count_left_events_of(ImGuiContext* ctx) {
    if (std::find(g_counted.begin(), g_counted.end(), ctx) != g_counted.end()) return;
    g_counted.push_back(ctx);
    ImGuiContextHook h;
    h.Type = ImGuiContextHookType_NewFramePost;
    h.Callback = &count_events_left;
    ImGui::AddContextHook(ctx, &h);
    h.Type = ImGuiContextHookType_Shutdown;
    h.Callback = &forget_context;
    ImGui::AddContextHook(ctx, &h);
}

}  // namespace

float pixels_per_point() { return g_scale; }

void set_pixels_per_point(float scale) { g_scale = scale > 0.f ? scale : 1.f; }

float font_pixels(float points) { return points * g_scale; }

int icon_pixels(float points) { return std::max(1, static_cast<int>(std::lround(points * g_scale))); }

float snap(float points) { return std::round(points * g_scale) / g_scale; }

void convert_input_to_points(ImGuiIO& io) {
    ImGuiContext& g = *GImGui;
    count_left_events_of(&g);
    // Events left in the queue by the last NewFrame were converted then.
    int first = std::min(g_converted, g.InputEventsQueue.Size);
    io.FontGlobalScale = 1.f / g_scale;
    if (g_scale != 1.f) {
        io.DisplaySize = {io.DisplaySize.x / g_scale, io.DisplaySize.y / g_scale};
        io.DisplayFramebufferScale = {io.DisplayFramebufferScale.x * g_scale, io.DisplayFramebufferScale.y * g_scale};
        for (int i = first; i < g.InputEventsQueue.Size; ++i) {
            ImGuiInputEvent& e = g.InputEventsQueue[i];
            if (e.Type == ImGuiInputEventType_MousePos && e.MousePos.PosX > -FLT_MAX) {
                e.MousePos.PosX /= g_scale;
                e.MousePos.PosY /= g_scale;
            }
        }
    }
}

}  // namespace tarnwick::theme
