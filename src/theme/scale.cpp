#include "ui/kit/scale.hpp"

#include <imgui_internal.h>

#include "ui/kit/context.hpp"

#include <algorithm>
#include <cmath>

namespace tarnwick::ui::kit {
namespace {

float g_scale = 1.f;
// Queued pointer events already converted (left over by input trickling).
int g_converted = 0;

}  // namespace

float pixels_per_point() { return g_scale; }

void set_pixels_per_point(float scale) { g_scale = scale > 0.f ? scale : 1.f; }

float font_pixels(float points) { return points * g_scale; }

int icon_pixels(float points) { return std::max(1, static_cast<int>(std::lround(points * g_scale))); }

float snap(float points) { return std::round(points * g_scale) / g_scale; }

void convert_input_to_points(ImGuiIO& io) {
    ImGuiContext& g = *GImGui;
    detail::kit();  // its hooks count the events NewFrame leaves over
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

namespace detail {
void note_events_left(int count) { g_converted = count; }
}  // namespace detail

}  // namespace tarnwick::ui::kit
