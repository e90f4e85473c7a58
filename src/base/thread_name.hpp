// Names the calling thread for debuggers and `top`. The kernel keeps 15
// bytes, so a longer name is cut rather than refused.
#pragma once
#include <string_view>

namespace tarnwick {

void name_this_thread(std::string_view name);

}  // namespace tarnwick
