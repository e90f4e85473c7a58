// Naming the calling thread for debuggers and `top`. Linux keeps at most 15
// bytes of a name, so longer names are cut; never fails the caller.
#pragma once
#include <string_view>

namespace tarnwick::platform {

void name_this_thread(std::string_view name);

}  // namespace tarnwick::platform
