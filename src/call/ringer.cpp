#include "call/ringer.hpp"

namespace tarnwick::call {

std::optional<Ringer> Ringer::start(bool incoming) { return Ringer(incoming); }

}  // namespace tarnwick::call
