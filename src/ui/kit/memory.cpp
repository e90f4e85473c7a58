/*
 * Erasing needs no type, so it stands outside the header's templates.
 */
#include "ui/kit/memory.hpp"

namespace tarnwick::ui::kit {

void forget(Id id) { detail::kit().memory.erase(id); }

}  // namespace tarnwick::ui::kit
