// Per-id memory: small typed values kept under a widget id from one frame to
// the next (measured sizes, animation progress, scroll state). Lives with the
// Dear ImGui context and dies with it; never saved.
//
// Index
//   remember<T>(id, v)    keep a value
//   recall<T>(id)         the value kept, or nothing (also for another type)
//   forget(id)            drop it
//   the float / rect shorthands used by most callers
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <optional>
#include <type_traits>

#include "ui/kit/context.hpp"
#include "ui/kit/id.hpp"

namespace tarnwick::ui::kit {

template <class T>
concept Rememberable = std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(detail::Slot::bytes);

// Keeps `value` under `id`, replacing whatever was there (of any type).
template <Rememberable T>
void remember(Id id, const T& value) {
    auto& slot = detail::kit().memory[id];
    slot.type = detail::type_tag<T>();
    std::memcpy(slot.bytes, &value, sizeof(T));
}

// The value kept under `id`; nothing when none is, or when it has another type.
template <Rememberable T>
std::optional<T> recall(Id id) {
    auto& mem = detail::kit().memory;
    auto it = mem.find(id);
    if (it == mem.end() || it->second.type != detail::type_tag<T>()) return std::nullopt;
    T value;
    std::memcpy(&value, it->second.bytes, sizeof(T));
    return value;
}

// Drops what is kept under `id` (nothing to drop is fine).
void forget(Id id);

// Shorthands.
inline std::optional<float> recall_float(Id id) { return recall<float>(id); }
inline void remember_float(Id id, float v) { remember<float>(id, v); }
inline std::optional<ImRect> recall_rect(Id id) { return recall<ImRect>(id); }
inline void remember_rect(Id id, const ImRect& r) { remember<ImRect>(id, r); }

}  // namespace tarnwick::ui::kit
