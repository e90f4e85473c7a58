// What the task screens draw with, rebuilt each frame: the user, everyone a
// task can be assigned to (the room's members, the people present, the
// user's contacts) sorted by name, their loaded pictures, and the two roles
// that widen what the user may change.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/avatars.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::tasks {

struct Ctx {
    std::string me;  // the user's chat id; empty before the live connection gave it
    std::vector<std::pair<std::string, std::string>> people;  // (chat id, name), sorted by name
    std::unordered_map<std::string, ui::kit::Picture> avatars;  // by chat id, for those loaded
    bool admin = false;       // the user's role is "admin" or "superadmin"
    bool room_owner = false;  // the user owns the open room

    // For the open room; asks once for every picture not yet loaded.
    static Ctx of(app::App& app);
    // The name of `id` among the people, else `fallback` when given, else "someone".
    std::string person(std::string_view id, std::optional<std::string_view> fallback) const;
};

// The person's picture in `square`, or their initials.
void face(ImDrawList* dl, const ImRect& square, const Ctx& ctx, std::string_view id, std::string_view name);

}  // namespace tarnwick::tasks
