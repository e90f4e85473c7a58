// Merging a history page into a message list that stayed on screen. The
// orders of the room and partner lists are App::sort_rooms and
// App::sort_contacts. Pure functions over the lines; never fail.
#pragma once
#include <optional>
#include <vector>

#include "app/msg.hpp"

namespace tarnwick::app {

// Merges `page` into `kept` when they share a line id, and gives nothing
// back: the result follows the page's order, a shared line replaced whole by
// the page's copy, and each kept line the page lacks stays after the kept
// line before it (or before the first shared line). A line in the page
// twice shows once, in its first place with its last content. Otherwise `kept` is untouched and the
// page comes back unchanged for the caller to put in its place. Lines
// without an id never match.
std::optional<std::vector<Msg>> merge_history(std::vector<Msg>& kept, std::vector<Msg> page);

// For each line of `page`, whether a line of `list` has its id (never for a
// line without one). One pass over the list, keyed by the short page.
std::vector<bool> ids_present(const std::vector<Msg>& list, const std::vector<Msg>& page);

}  // namespace tarnwick::app
