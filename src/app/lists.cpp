// The orders of the room and partner lists, the merge of the service's
// recent-conversation summaries into the partner list, and the merge of a
// history page into a kept message list.
#include "app/lists.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "app/app.hpp"
#include "protocol/ids.hpp"
#include "protocol/text_fold.hpp"

namespace tarnwick::app {

namespace {

// Byte order, a prefix first: for RFC 3339 texts of one form this is time
// order, and an empty text comes before every time.
bool later(std::string_view a, std::string_view b) { return a > b; }

// The first index in `list` of each id that a line of `page` carries.
std::unordered_map<std::string_view, std::size_t> first_positions(const std::vector<Msg>& list,
                                                                  const std::vector<Msg>& page) {
    std::unordered_map<std::string_view, std::size_t> wanted;
    wanted.reserve(page.size() * 2);
    for (const auto& line : page)
        if (protocol::is_line_id(line.id)) wanted.emplace(line.id, list.size());
    std::size_t open = wanted.size();
    for (std::size_t i = 0; i < list.size() && open != 0; ++i) {
        if (!protocol::is_line_id(list[i].id)) continue;
        auto it = wanted.find(list[i].id);
        if (it != wanted.end() && it->second == list.size()) {
            it->second = i;
            --open;
        }
    }
    return wanted;
}

}  // namespace

std::vector<bool> ids_present(const std::vector<Msg>& list, const std::vector<Msg>& page) {
    auto found = first_positions(list, page);
    std::vector<bool> out;
    out.reserve(page.size());
    for (const auto& line : page) {
        auto it = protocol::is_line_id(line.id) ? found.find(line.id) : found.end();
        out.push_back(it != found.end() && it->second != list.size());
    }
    return out;
}

std::optional<std::vector<Msg>> merge_history(std::vector<Msg>& kept, std::vector<Msg> page) {
    if (page.empty() || kept.empty()) return page;
    const std::size_t old_size = kept.size();
    auto found = first_positions(kept, page);
    bool overlap = std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.second != old_size; });
    if (!overlap) return page;
    // Positions are read before any line moves: the map's keys view the page.
    std::vector<std::size_t> where;
    where.reserve(page.size());
    for (const auto& line : page) {
        auto it = protocol::is_line_id(line.id) ? found.find(line.id) : found.end();
        where.push_back(it == found.end() ? old_size : it->second);
    }
    found.clear();
    // A page that repeats an id the kept list lacked replaces its own
    // appended line, as a line-by-line merge would.
    std::unordered_map<std::string, std::size_t> appended;
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (where[i] != old_size) {
            kept[where[i]] = std::move(page[i]);
            continue;
        }
        if (protocol::is_line_id(page[i].id)) {
            auto [at, fresh] = appended.try_emplace(page[i].id, kept.size());
            if (!fresh) {
                kept[at->second] = std::move(page[i]);
                continue;
            }
        }
        kept.push_back(std::move(page[i]));
    }
    return std::nullopt;
}

namespace {

// A stable sort of `list` by (key newest first, lower-cased name); the
// names are lower-cased once per entry, not once per comparison.
template <class T, class KeyOf, class NameOf>
void sort_by_time_then_name(std::vector<T>& list, KeyOf key_of, NameOf name_of) {
    if (list.size() < 2) return;
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const auto& e : list) names.push_back(protocol::lower(name_of(e)));
    std::vector<std::size_t> order(list.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        std::string_view ka = key_of(list[a]), kb = key_of(list[b]);
        if (ka != kb) return later(ka, kb);
        return names[a] < names[b];
    });
    std::vector<T> sorted;
    sorted.reserve(list.size());
    for (std::size_t i : order) sorted.push_back(std::move(list[i]));
    list = std::move(sorted);
}

}  // namespace

void App::sort_rooms(std::vector<protocol::RoomInfo>& list) {
    sort_by_time_then_name(
        list,
        [](const protocol::RoomInfo& r) -> std::string_view {
            return r.last_activity.empty() ? r.created_at : r.last_activity;
        },
        [](const protocol::RoomInfo& r) -> const std::string& { return r.name; });
}

void App::sort_contacts(std::vector<Contact>& list) {
    sort_by_time_then_name(
        list, [](const Contact& c) -> std::string_view { return c.last_ts; },
        [](const Contact& c) -> const std::string& { return c.name; });
}

void App::merge_conversations(std::vector<protocol::ConversationSummary> list) {
    for (auto& s : list) {
        std::string name;
        if (!s.peer_name.empty() && s.peer_name != s.peer_id)
            name = std::move(s.peer_name);
        else
            name = protocol::numeric_id(s.peer_id) ? "Loading..." : "Guest";
        Contact& entry = contact_mut(s.peer_id);
        entry.name = std::move(name);
        if (s.peer_photo) entry.photo = std::move(s.peer_photo);
        entry.subtitle = std::move(s.peer_role);
        bool newer = later(s.last_ts, entry.last_ts);
        if (newer || entry.preview.empty()) entry.preview = std::move(s.last_message);
        if (newer) entry.last_ts = std::move(s.last_ts);
        entry.unread = s.unread_count;
    }
    reconcile_open_pm();
    sort_contacts(contacts);
}

}  // namespace tarnwick::app
