// Operations of neighbouring topics (calls) in the smallest form
// the event handler and the account actions need. Each moves to its own topic's
// file, with its full behaviour, when that topic is built.
#include <algorithm>
#include <fmt/format.h>

#include "app/app.hpp"
#include "base/log.hpp"
#include "protocol/ids.hpp"
#include "protocol/text_fold.hpp"

namespace tarnwick::app {

// Calls start with the call engine.
void App::maybe_start_engine(Context&) {}

}  // namespace tarnwick::app
