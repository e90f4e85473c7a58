// Per-id memory: small typed values kept under a widget id from one frame to
// the next (measured sizes, animation progress, scroll state). Lives with the
// Dear ImGui context and dies with it; never saved.
//
// Index
//   remember<T>(id, v)    keep a value
//   recall<T>(id)         the value kept, or nothing (also for another type)
//   forget(id)            drop it
//   remember_quietly()    keep the frame's bookkeeping, not counted as a change
//   memory_changes()      how often anything kept changed
//   the float / rect shorthands used by most callers
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstring>
#include <concepts>
#include <optional>
#include <type_traits>

#include "kit/context.hpp"
#include "kit/id.hpp"

namespace tarnwick::ui::kit {

template <class T>
concept Rememberable = std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(detail::Slot::bytes);

// Keeps `value` under `id`, replacing whatever was there (of any type).
template <Rememberable T>
void remember(Id id, const T& value) {
    auto& k = detail::kit();
    auto [it, added] = k.memory.try_emplace(id);
    auto& slot = it->second;
    bool same = !added && slot.type == detail::type_tag<T>();
    if (same) {
        // By value where the type says how (its padding bytes are noise).
        if constexpr (std::equality_comparable<T>) {
            T old;
            std::memcpy(&old, slot.bytes, sizeof(T));
            same = old == value;
        } else {
            same = std::memcmp(slot.bytes, &value, sizeof(T)) == 0;
        }
    }
    if (!same) ++k.memory_changes;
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

// Keeps `value` under `id` as the frame's own bookkeeping (a counter stamped
// with the frame number): it changes every frame without anything shown
// changing, so memory_changes() does not count it.
template <Rememberable T>
void remember_quietly(Id id, const T& value) {
    auto& k = detail::kit();
    const std::uint64_t changes = k.memory_changes;
    remember(id, value);
    k.memory_changes = changes;
}

// Drops what is kept under `id` (nothing to drop is fine).
void forget(Id id);

// How many times a kept value was changed, added or dropped so far: a part
// of the window that changed none while it drew lays out the same again.
std::uint64_t memory_changes();

// Shorthands.
inline std::optional<float> recall_float(Id id) { return recall<float>(id); }
inline void remember_float(Id id, float v) { remember<float>(id, v); }
inline std::optional<ImRect> recall_rect(Id id) { return recall<ImRect>(id); }
inline void remember_rect(Id id, const ImRect& r) { remember<ImRect>(id, r); }

}  // namespace tarnwick::ui::kit
