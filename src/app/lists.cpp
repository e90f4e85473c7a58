// The orders of the room and partner lists, the merge of the service's
// recent-conversation summaries into the partner list, and the merge of a
// history page into a kept message list.
#include "app/lists.hpp"

#include <algorithm>
#include <iterator>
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
    // The first page index of each id; a later copy in the page is folded
    // into it, so the line shows once with its latest content.
    std::unordered_map<std::string_view, std::size_t> in_page;
    in_page.reserve(page.size() * 2);
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> folded_into(page.size(), none);
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (!protocol::is_line_id(page[i].id)) continue;
        auto [at, fresh] = in_page.try_emplace(page[i].id, i);
        if (!fresh) folded_into[i] = at->second;
    }
    // Each kept line is either the first kept copy of a page line (shared,
    // replaced by it) or stays, placed after the shared line before it, or
    // before the first shared line when none comes before it.
    std::vector<std::size_t> shared_at(kept.size(), none);
    std::vector<bool> claimed(page.size(), false);
    std::size_t first_shared = none;  // the page index of the first shared kept line
    std::size_t leading = 0;           // kept lines before that one
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (!protocol::is_line_id(kept[k].id)) continue;
        auto it = in_page.find(kept[k].id);
        if (it == in_page.end() || claimed[it->second]) continue;
        claimed[it->second] = true;
        shared_at[k] = it->second;
        if (first_shared == none) {
            first_shared = it->second;
            leading = k;
        }
    }
    if (first_shared == none) return page;
    std::vector<std::vector<std::size_t>> after(page.size());
    for (std::size_t k = leading, anchor = none; k < kept.size(); ++k) {
        if (shared_at[k] != none)
            anchor = shared_at[k];
        else
            after[anchor].push_back(k);
    }
    in_page.clear();  // its keys view the page's ids, which now move
    for (std::size_t i = 0; i < page.size(); ++i)
        if (folded_into[i] != none) page[folded_into[i]] = std::move(page[i]);
    // When the page starts at a kept line (a page overlapping the list's
    // end), the kept lines before it stay where they are and only the rest
    // is built anew.
    const std::size_t stay = first_shared == 0 ? leading : 0;
    std::vector<Msg> rest;
    rest.reserve(kept.size() - stay + page.size());
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (folded_into[i] != none) continue;
        if (i == first_shared && stay == 0)
            for (std::size_t k = 0; k < leading; ++k) rest.push_back(std::move(kept[k]));
        rest.push_back(std::move(page[i]));
        for (std::size_t k : after[i]) rest.push_back(std::move(kept[k]));
    }
    kept.resize(stay);
    kept.insert(kept.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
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
