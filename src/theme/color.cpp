/*
 * Turns premultiplied colours into the straight alpha Dear ImGui draws with, and keeps a stack of
 * opacities for each of its contexts. An entry already holds the product of those below it, so the
 * top alone is the current opacity that to_draw applies. push_opacity and pop_opacity move
 * style.Alpha along with the stack. Without a context the opacity reads as 1, but pushing needs
 * one.
 */
#include "theme/color.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tarnwick::theme {
namespace {

// Cuts the fraction off; callers that want rounding add 0.5 first.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f)); }

// Premultiplied channel back to straight, rounded.
float unpremultiply(std::uint8_t c, std::uint8_t a) {
    // The alpha must not be zero, which callers check first. 64 at alpha 128 gives 127.5, rounded
    // to 128; the cap catches a channel greater than its alpha.
    return std::min(255.f, std::round(c * 255.f / a));
}

// The opacity stack of each Dear ImGui context: emptied when a frame begins,
// checked empty when it ends, dropped with the context.
using Stack = std::vector<float>;

std::unordered_map<ImGuiContext*, Stack>& stacks() {
    static std::unordered_map<ImGuiContext*, Stack> s;
    return s;
}

void hook(ImGuiContext* ctx, ImGuiContextHookType type, ImGuiContextHookCallback fn) {
    ImGuiContextHook h;
    h.Type = type;
    h.Callback = fn;
    ImGui::AddContextHook(ctx, &h);
}

Stack& stack() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    IM_ASSERT(ctx && "the opacity stack needs a Dear ImGui context");
    auto [it, added] = stacks().try_emplace(ctx);
    // True just once per context, so the three hooks are not added again on later calls.
    if (added) {
        hook(ctx, ImGuiContextHookType_NewFramePre, [](ImGuiContext* c, ImGuiContextHook*) { stacks()[c].clear(); });
        hook(ctx, ImGuiContextHookType_EndFramePre, [](ImGuiContext* c, ImGuiContextHook*) {
            IM_ASSERT(stacks()[c].empty() && "push_opacity without pop_opacity in this frame");
            (void)c;
        });
        hook(ctx, ImGuiContextHookType_Shutdown, [](ImGuiContext* c, ImGuiContextHook*) { stacks().erase(c); });
    }
    return it->second;
}

}  // namespace

Rgba from_straight(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // Adding 127 rounds to the nearest: 107 at alpha 140 is 14980, and 15107 / 255 gives 59, where
    // plain division would give 58.
    auto pm = [a](std::uint8_t c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
    return {pm(r), pm(g), pm(b), a};
}

Rgba scaled(Rgba c, float f) {
    auto s = [f](std::uint8_t v) { return byte(v * f + 0.5f); };
    return {s(c.r), s(c.g), s(c.b), s(c.a)};
}

Rgba mix(Rgba from, Rgba to, float t) {
    t = std::clamp(t, 0.f, 1.f);
    // Halfway from 0 to 255 is 127.5, and the added 0.5 makes it 128.
    auto m = [t](std::uint8_t x, std::uint8_t y) { return byte((1.f - t) * x + t * y + 0.5f); };
    return {m(from.r, to.r), m(from.g, to.g), m(from.b, to.b), m(from.a, to.a)};
}

ImU32 to_draw(Rgba c, float opacity) {
    float alpha = std::round(c.a * std::clamp(opacity, 0.f, 1.f));
    if (c.a == 0 || alpha <= 0.f) return 0;
    return IM_COL32(unpremultiply(c.r, c.a), unpremultiply(c.g, c.a), unpremultiply(c.b, c.a), alpha);
}

ImU32 to_draw(Rgba c) { return to_draw(c, opacity()); }

ImU32 to_draw_covered(Rgba c, float coverage) {
    if (c.a == 0) return 0;
    // Unlike to_draw, an alpha that comes out as zero keeps its colour channels. Otherwise the
    // outer side of an edge would be transparent black and the blend towards it would darken.
    const float alpha = std::round(c.a * std::clamp(coverage, 0.f, 1.f) * std::clamp(opacity(), 0.f, 1.f));
    return IM_COL32(unpremultiply(c.r, c.a), unpremultiply(c.g, c.a), unpremultiply(c.b, c.a), alpha);
}

ImVec4 to_style(Rgba c) {
    if (c.a == 0) return {0, 0, 0, 0};
    return {unpremultiply(c.r, c.a) / 255.f, unpremultiply(c.g, c.a) / 255.f, unpremultiply(c.b, c.a) / 255.f,
            c.a / 255.f};
}

float opacity() {
    if (!ImGui::GetCurrentContext()) return 1.f;
    auto& k = stack();
    return k.empty() ? 1.f : k.back();
}

void push_opacity(float factor) {
    // Two nested pushes of 0.5 store 0.5 and then 0.25, so a pop returns to the outer value
    // without any division.
    float next = opacity() * std::clamp(factor, 0.f, 1.f);
    stack().push_back(next);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * std::clamp(factor, 0.f, 1.f));
}

void pop_opacity() {
    auto& k = stack();
    IM_ASSERT(!k.empty() && "pop_opacity without push_opacity");
    if (k.empty()) return;
    k.pop_back();
    // Takes back the latest style variable, whichever it is, so style variables pushed inside the
    // scope have to be popped before this.
    ImGui::PopStyleVar();
}

}  // namespace tarnwick::theme
