/*
 * Trims a room from its oldest end: with a limit of 100 and 103 lines, the first three are
 * forgotten and unpinned, and only then erased, since their ids are needed until that point.
 */
#include "history_bound.hpp"

#include <algorithm>

namespace local_service {

void keep_history_bound(Model& m, Room& r) {
    const size_t keep = std::max<size_t>(m.history_limit, 1);  // the newest line always stays
    if (r.lines.size() <= keep) return;
    const auto gone = r.lines.begin() + static_cast<std::ptrdiff_t>(r.lines.size() - keep);
    for (auto it = r.lines.begin(); it != gone; ++it) {
        forget_message(m, it->id);
        std::erase(r.pins, it->id);
    }
    r.lines.erase(r.lines.begin(), gone);
}

}  // namespace local_service
