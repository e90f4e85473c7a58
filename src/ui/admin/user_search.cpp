/*
 * Answers which accounts match a query without folding or scanning them again each frame.
 * index_for finds the slot of a list, search_users rebuilds its folded texts when the list has
 * changed, and the hits are recomputed when the folded query differs. The slots are static and
 * unlocked, so calls must come from one thread. The returned span points into a slot, which a
 * later call may refill.
 */
#include "ui/admin/user_search.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <numeric>
#include <string>

#include "protocol/text_fold.hpp"
#include "ui/admin/rows.hpp"

namespace tarnwick::ui::admin {
namespace {

constexpr std::array<const char*, 3> k_keys{"name", "email", "username"};

// Derived from the state, like the text layout cache: it remembers which
// list and query it answered and starts again when either differs.
struct Index {
    // This address and the next are compared and not followed, so it does no harm if the list they
    // came from is gone.
    const void* list = nullptr;
    const void* data = nullptr;
    std::size_t size = 0;
    // A reloaded list can have the same address, buffer and size as the old one; the serial is
    // what still tells them apart.
    std::uint64_t serial = 0;
    bool built = false;
    std::vector<std::array<std::string, 3>> folded;
    std::string query;
    bool answered = false;
    std::vector<std::uint32_t> hits;
};

// One per list held (a window has one; tests and benchmarks hold several).
Index& index_for(const void* list) {
    static std::array<Index, 4> slots;
    static std::size_t next = 0;
    for (Index& ix : slots)
        if (ix.built && ix.list == list) return ix;
    Index& taken = slots[next];
    // Slots are taken in turn, so a fifth list displaces the one that claimed its slot first.
    next = (next + 1) % slots.size();
    taken.built = false;
    return taken;
}

// Each field is searched by itself, so a query cannot match across the end of one and the start of
// the next.
bool contains(const std::array<std::string, 3>& row, const std::string& q) {
    for (const auto& s : row)
        if (s.find(q) != std::string::npos) return true;
    return false;
}

}  // namespace

std::string fold(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // The first byte outside ASCII drops the partly lowered copy and folds the original text
        // as a whole.
        if (static_cast<unsigned char>(c) >= 0x80) return protocol::lower(text);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::span<const std::uint32_t> search_users(const std::vector<nlohmann::json>& list, std::uint64_t serial,
                                            std::string_view query) {
    Index& ix = index_for(&list);
    const bool same_list = ix.built && ix.list == &list && ix.data == list.data() && ix.size == list.size() &&
                           ix.serial == serial;
    if (!same_list) {
        // Resetting the whole slot also clears the answered query, so hits for the old list are
        // not returned for the new one.
        ix = Index{};
        ix.list = &list;
        ix.data = list.data();
        ix.size = list.size();
        ix.serial = serial;
        ix.built = true;
        // Folded when the list arrives rather than at the first letter typed.
        ix.folded.resize(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t k = 0; k < k_keys.size(); ++k) ix.folded[i][k] = fold(text_key(list[i], k_keys[k]));
    }
    const std::string q = fold(protocol::trim(query));
    // Compared after trimming and folding, so going from "ann" to "Ann " reuses the hits. The flag
    // is needed because a new slot's query is empty, which would pass for an empty query already
    // answered.
    if (ix.answered && q == ix.query) return ix.hits;
    ix.query = q;
    ix.answered = true;
    ix.hits.clear();
    if (q.empty()) {
        ix.hits.resize(list.size());
        std::iota(ix.hits.begin(), ix.hits.end(), 0u);
        return ix.hits;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        if (contains(ix.folded[i], q)) ix.hits.push_back(static_cast<std::uint32_t>(i));
    return ix.hits;
}

}  // namespace tarnwick::ui::admin
