// Operations of neighbouring topics (pictures, calls) in the smallest form
// the event handler and the account actions need. Each moves to its own topic's
// file, with its full behaviour, when that topic is built.
#include <algorithm>
#include <fmt/format.h>

#include "app/app.hpp"
#include "lib/log.hpp"
#include "protocol/ids.hpp"
#include "protocol/text_fold.hpp"

namespace tarnwick::app {

// Calls start with the call engine.
void App::maybe_start_engine(Context&) {}

// Pictures arrive with the picture decoder; until then their bytes are dropped.
void App::request_avatar(const std::string&) {}
void App::take_decoded(Context&) {}
void App::picture_arrived(std::int32_t, bool, std::string) {}
void App::avatar_arrived(std::string, std::string) {}
void App::forget_pictures() {
    images.clear();
    originals.clear();
    avatars.clear();
    images_pending.clear();
    originals_pending.clear();
    avatars_pending.clear();
}

}  // namespace tarnwick::app
