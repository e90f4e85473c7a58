// The room search shared by the dashboard and the side list: the service's
// results once they answer the current query, else the own list filtered
// by name; and the caption over results.
#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "base/repaint.hpp"
#include "base/utf8.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "ui/home/home.hpp"
#include "ui/home/row_parts.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::home {
namespace {

// While a query that may be searched shows, a frame comes this often so the
// pause that sends it is noticed without input.
constexpr auto k_search_poll = std::chrono::milliseconds(120);

}  // namespace

std::vector<const protocol::RoomInfo*> filter_rooms(const std::vector<protocol::RoomInfo>& rooms,
                                                    std::string_view query) {
    const std::string q = app::unicode_lower(app::trimmed(query));
    std::vector<const protocol::RoomInfo*> out;
    out.reserve(rooms.size());
    for (const auto& r : rooms)
        if (q.empty() || app::unicode_lower(r.name).find(q) != std::string::npos) out.push_back(&r);
    return out;
}

SearchedRooms searched_rooms(app::App& app) {
    SearchedRooms out;
    if (utf8::count(app::trimmed(app.room_query)) > 1) repaint::after(k_search_poll);
    if (auto found = app.room_search(ImGui::GetTime())) {
        out.found = std::move(*found);
        out.from_server = true;
        out.rooms.reserve(out.found.size());
        for (const auto& r : out.found) out.rooms.push_back(&r);
        return out;
    }
    out.rooms = filter_rooms(app.rooms, app.room_query);
    return out;
}

void search_label() {
    kit::space(2);
    const theme::Palette& p = theme::active();
    caps_label("Search results", p.text_faint, 11.5f);
    kit::space(4);
}

}  // namespace tarnwick::ui::home
