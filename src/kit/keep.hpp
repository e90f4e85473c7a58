// Objects kept under a widget id from one frame to the next when a value of
// per-id memory (memory.hpp) is too small: a list's measured row heights.
// They live with the Dear ImGui context and die with it; never saved.
#pragma once
#include <memory>

#include "kit/id.hpp"

namespace tarnwick::ui::kit {

// The holder under `id` for objects of the type `tag` stands for; emptied
// when it held another type.
std::shared_ptr<void>& kept_slot(Id id, const void* tag);

// The object of type T kept under `id`, made (value-initialised) on first
// use; an object of another type under the same id is replaced.
template <class T>
T& keep(Id id) {
    static const char tag = 0;
    std::shared_ptr<void>& slot = kept_slot(id, &tag);
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
}

}  // namespace tarnwick::ui::kit
