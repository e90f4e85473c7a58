/*
 * Finds an id's slot and drops an object kept under another tag before keep() could cast it.
 */
#include "kit/keep.hpp"

#include "kit/context.hpp"

namespace tarnwick::ui::kit {

std::shared_ptr<void>& kept_slot(Id id, const void* tag) {
    auto& slot = detail::kit().kept[id];
    if (slot.first != tag) {
        slot.first = tag;
        slot.second.reset();
    }
    return slot.second;
}

}  // namespace tarnwick::ui::kit
