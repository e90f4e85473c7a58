// Older history of the open conversation: asking for the page before the
// oldest loaded line, at most one page in flight per conversation, and
// putting the page's new lines before the loaded ones. Lines without an id
// are never anchors and never count as copies.
#include <algorithm>

#include "app/app.hpp"
#include "app/lists.hpp"
#include "protocol/ids.hpp"

namespace tarnwick::app {

namespace {

const Msg* anchor_of(const std::vector<Msg>& lines) {
    return protocol::paging_anchor(lines, [](const Msg& m) -> const std::string& { return m.id; });
}

// The page's lines that the list lacks, in page order, put before the list.
template <class Entry, class Convert>
std::size_t prepend_new(std::vector<Msg>& list, std::vector<Entry> entries, Convert convert) {
    std::vector<Msg> page;
    page.reserve(entries.size());
    for (auto& e : entries) page.push_back(convert(std::move(e)));
    auto present = ids_present(list, page);
    std::vector<Msg> fresh;
    fresh.reserve(page.size());
    for (std::size_t i = 0; i < page.size(); ++i)
        if (!present[i]) fresh.push_back(std::move(page[i]));
    std::size_t added = fresh.size();
    if (added == 0) return 0;
    // Moving every loaded line into fresh room is cheaper than shifting them
    // in place, which move-assigns each one.
    fresh.reserve(added + list.size());
    fresh.insert(fresh.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    list = std::move(fresh);
    return added;
}

}  // namespace

void App::load_older() {
    if (view.is_room()) {
        if (!room_more || room_loading) return;
        const Msg* anchor = anchor_of(room_msgs);
        if (!anchor) return;
        room_loading = true;
        older_anchor = std::pair{list_metrics.second, list_metrics.first};
        net.rest(net::Rest{net::Rest::OlderRoomHistory{view.room, anchor->id, anchor->ts}});
    } else if (view.is_pm()) {
        const std::string& peer = view.peer;
        auto more = pm_more.find(peer);
        if (more == pm_more.end() || !more->second || pm_loading.count(peer)) return;
        auto list = pm_msgs.find(peer);
        if (list == pm_msgs.end()) return;
        const Msg* anchor = anchor_of(list->second);
        if (!anchor) return;
        pm_loading.insert(peer);
        older_anchor = std::pair{list_metrics.second, list_metrics.first};
        net.rest(net::Rest{net::Rest::OlderPmHistory{peer, anchor->id, anchor->ts}});
    }
}

std::pair<bool, bool> App::older_state() const {
    if (view.is_room()) return {room_more, room_loading};
    if (view.is_pm()) {
        auto more = pm_more.find(view.peer);
        return {more != pm_more.end() && more->second, pm_loading.count(view.peer) != 0};
    }
    return {false, false};
}

void App::older_room_page(net::NetEvent::OlderRoomHistory page) {
    room_loading = false;
    if (view != View::room_of(page.room_id)) {
        older_anchor.reset();
        return;
    }
    std::size_t added = prepend_new(room_msgs, std::move(page.messages),
                                    [&](protocol::ChatEntry e) { return Msg::from_chat(std::move(e), my_id); });
    room_more = page.has_more && added != 0;
    if (added == 0) older_anchor.reset();
}

void App::older_pm_page(net::NetEvent::OlderPmHistory page) {
    pm_loading.erase(page.peer);
    if (view != View::pm_of(page.peer)) {
        older_anchor.reset();
        return;
    }
    std::size_t added = prepend_new(pm_msgs[page.peer], std::move(page.messages),
                                    [&](protocol::PmEntry e) { return Msg::from_pm(std::move(e), my_id); });
    pm_more[page.peer] = page.has_more && added != 0;
    if (added == 0) older_anchor.reset();
}

void App::older_page_failed() {
    room_loading = false;
    pm_loading.clear();
    older_anchor.reset();
}

}  // namespace tarnwick::app
