/*
 * Drops kept values and reports the change count, which dropping an absent id leaves alone.
 */
#include "kit/memory.hpp"

namespace tarnwick::ui::kit {

void forget(Id id) {
    auto& k = detail::kit();
    if (k.memory.erase(id) > 0) ++k.memory_changes;
}

std::uint64_t memory_changes() { return detail::kit().memory_changes; }

}  // namespace tarnwick::ui::kit
