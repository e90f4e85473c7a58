// The task list a room's post announces, drawn inside the card frame the
// conversation gives it: title and counts, progress, the first five tasks
// (which can be ticked off) and "Open", which shows the list in the task
// panel. Sends through tasks::apply at the end of the card; keeps nothing.
#pragma once
#include <cstdint>
#include <string_view>

#include <string>

namespace tarnwick::app {
struct App;
}
namespace tarnwick::protocol {
struct TaskItem;
}

namespace tarnwick::tasks {

// Draws top-down at the layout cursor over the available width; `fallback`
// is the post's text, the title while the list is not at hand.
void card(app::App& app, std::int32_t list_id, std::string_view fallback);

// The name a card shows beside a task for its assignee: the user's nickname
// for an accepted contact, else the name the service sent, else nothing.
std::string card_assignee(const app::App& app, const protocol::TaskItem& task);

// The tasks a card shows at most.
inline constexpr std::size_t k_card_tasks = 5;

}  // namespace tarnwick::tasks
