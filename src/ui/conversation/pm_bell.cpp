/*
 * Turns the contact list into a badge count and a menu, in two calls a frame that meet through one
 * menu id. The button call counts the unread contacts and ties its click to the menu; the later
 * menu call builds the entries, notes the chosen peer and opens that conversation once the menu is
 * done.
 */
#include "ui/conversation/pm_bell.hpp"

#include <algorithm>
#include <optional>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/conversation/header_menu.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/menu_row.hpp"
#include "kit/tool_ink.hpp"

namespace tarnwick::ui::chat {
namespace {

const kit::Id k_menu = kit::id_of("pm-bell-menu");

}  // namespace

std::vector<BellEntry> bell_entries(const app::App& app) {
    std::vector<BellEntry> out;
    for (const auto& c : app.contacts)
        if (c.unread != 0 || app.pm_open.contains(c.peer_id))
            out.push_back({c.peer_id, app.contact_name(c.peer_id), c.unread != 0});
    // The stable partition brings unread entries to the front and keeps the contacts' order within
    // both groups: A read, B unread, C read, D unread becomes B, D, A, C.
    std::stable_partition(out.begin(), out.end(), [](const BellEntry& e) { return e.unread; });
    return out;
}

std::size_t bell_count(const app::App& app) {
    return static_cast<std::size_t>(
        std::count_if(app.contacts.begin(), app.contacts.end(), [](const app::Contact& c) { return c.unread != 0; }));
}

void pm_bell(app::App& app, float size) {
    std::optional<kit::ToolBadge> badge;
    // With nothing unread the badge stays empty, so no zero is passed on.
    if (const std::size_t n = bell_count(app)) badge = kit::ToolBadge{static_cast<long>(n), false};
    const kit::Response r = kit::tool_ink(icons::Icon::Mail, false, std::nullopt, size, std::nullopt, badge);
    kit::hover_text(r, "Private messages");
    menu_button(k_menu, r);
}

void bell_menu(app::App& app) {
    // The peer is copied out because the entries live only inside the callback.
    std::optional<std::string> chosen;
    header_menu(k_menu, [&] {
        const std::vector<BellEntry> entries = bell_entries(app);
        if (entries.empty()) {
            kit::space(8);
            kit::wrapped_label("No messages", theme::active().text_faint, 13, kit::available().x, 400, true);
            kit::space(8);
        }
        for (const auto& e : entries)
            if (kit::menu_row(e.unread ? icons::Icon::Mail : icons::Icon::Check, e.name)) chosen = e.peer;
    });
    if (chosen) app.open_pm(*chosen);
}

}  // namespace tarnwick::ui::chat
