/*
 * Keeps a message list's row heights across frames, so that rows not yet measured can be placed by
 * a guess. The plan is rebuilt when its key changes, then sync matches ids and heights to it,
 * measurements replace the guesses, and the running tops follow from the heights on demand. Sync
 * must come before measuring or looking up rows, as both work on the rows it last stored.
 */
#include "ui/conversation/row_heights.hpp"

#include <algorithm>
#include <unordered_map>

namespace tarnwick::ui::chat {

const std::vector<Item>& RowHeights::plan_rows(const app::View& open, const std::vector<app::Msg>& msgs,
                                               const std::unordered_set<std::string>& muted,
                                               std::string_view unread_id) {
    // The cached plan is reused while view, message count, end ids, unread id and muted set are
    // equal. The ends are read only when there are messages.
    const auto& k = plan_key_;
    const bool same = k && k->view == open && k->count == msgs.size() && k->unread == unread_id &&
                      (msgs.empty() || (k->first == msgs.front().id && k->last == msgs.back().id)) &&
                      k->muted == muted;
    if (!same) {
        items_ = plan(msgs, muted, unread_id);
        plan_key_ = PlanKey{open, msgs.size(), msgs.empty() ? std::string() : msgs.front().id,
                            msgs.empty() ? std::string() : msgs.back().id, std::string(unread_id), muted};
    }
    return items_;
}

void RowHeights::sync(const app::View& open, const std::vector<Item>& items, const std::vector<app::Msg>& msgs,
                      float list_width) {
    const bool same_view = open == view;
    const bool same_width = same_view && list_width == width;
    const std::size_t n = items.size();
    auto id_at = [&](std::size_t k) -> const std::string& { return msgs[items[k].msg].id; };
    const bool same_rows = same_view && ids.size() == n &&
                           (n == 0 || (ids.front() == id_at(0) && ids.back() == id_at(n - 1)));
    if (!same_rows) {
        // Known heights are carried over by id, not by index, because rows shift when older
        // messages are put in front. For a repeated id the first row's height is kept, and rows
        // with an empty id inherit none. Another view starts from nothing.
        std::unordered_map<std::string, std::pair<float, char>> old;
        if (same_view) {
            old.reserve(ids.size());
            for (std::size_t k = 0; k < ids.size(); ++k) old.emplace(ids[k], std::pair{heights[k], known[k]});
        }
        // Taken before the sums are reset below, so new rows start at the average of the old
        // measured ones.
        const float guess = same_view ? estimate() : 56.f;
        ids.resize(n);
        heights.assign(n, guess);
        known.assign(n, 0);
        for (std::size_t k = 0; k < n; ++k) {
            ids[k] = id_at(k);
            if (auto it = old.find(ids[k]); it != old.end() && !ids[k].empty()) {
                heights[k] = it->second.first;
                known[k] = it->second.second;
            }
        }
    }
    // Text wraps differently at a new width, so the old heights stay as guesses but no longer
    // count as measured.
    if (!same_width) std::fill(known.begin(), known.end(), 0);
    if (!same_rows || !same_width) {
        known_sum = 0;
        known_count = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (known[k]) {
                known_sum += heights[k];
                ++known_count;
            }
    }
    if (!same_rows || !same_width) tops_stale_ = true;
    view = open;
    width = list_width;
}

float RowHeights::estimate() const {
    return known_count ? static_cast<float>(known_sum / static_cast<double>(known_count)) : 56.f;
}

// The row's earlier measurement leaves the sum before the new one enters, so a row counts once:
// measured at 40 and then at 60, it adds 60 to the sum and 1 to the count. An unchanged height
// leaves the tops valid.
void RowHeights::measured(std::size_t k, float h) {
    if (k >= heights.size()) return;
    if (known[k]) known_sum -= heights[k];
    else ++known_count;
    if (heights[k] != h) tops_stale_ = true;
    heights[k] = h;
    known[k] = 1;
    known_sum += h;
}

// Holds one entry more than there are rows, the last being the total height: heights 40 and 60
// give 0, 40, 100.
const std::vector<float>& RowHeights::tops() {
    if (!tops_stale_ && tops_.size() == heights.size() + 1) return tops_;
    tops_.resize(heights.size() + 1);
    float y = 0;
    for (std::size_t k = 0; k < heights.size(); ++k) {
        tops_[k] = y;
        y += heights[k];
    }
    tops_.back() = y;
    tops_stale_ = false;
    return tops_;
}

std::optional<std::size_t> RowHeights::row_of(std::string_view id) const {
    if (id.empty()) return std::nullopt;
    // The list asks for the same row frame after frame: where it was found last.
    if (row_hint_ < ids.size() && ids[row_hint_] == id) return row_hint_;
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return std::nullopt;
    row_hint_ = static_cast<std::size_t>(it - ids.begin());
    return row_hint_;
}

// For tops 0, 40, 100, y 39 gives row 0 and y 40 gives row 1, as a row's bottom edge belongs to
// the next. A y above the list gives 0; at 100 or beyond the result is 2, the number of rows and
// not a valid index.
std::size_t row_at(const std::vector<float>& tops, float y) {
    if (tops.size() < 2) return 0;
    // The first row whose bottom (the next top) lies below y.
    auto it = std::upper_bound(tops.begin() + 1, tops.end(), y);
    return static_cast<std::size_t>(it - tops.begin()) - 1;
}

}  // namespace tarnwick::ui::chat
