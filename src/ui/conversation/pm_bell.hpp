// The private-message bell of the room header: a count of the private
// conversations with unread messages, and a menu of the recent ones.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

struct BellEntry {
    std::string peer, name;
    bool unread = false;
    bool operator==(const BellEntry&) const = default;
};
// Partners with unread messages, then those opened since start-up, each
// group in the contacts' order.
std::vector<BellEntry> bell_entries(const app::App& app);
std::size_t bell_count(const app::App& app);

// The button, `size` points square, in the current row.
void pm_bell(app::App& app, float size);
// Its menu while open; after the header.
void bell_menu(app::App& app);

}  // namespace tarnwick::ui::chat
