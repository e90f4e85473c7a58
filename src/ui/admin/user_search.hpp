// The Users tab's search: which account rows a query keeps. The lower-cased
// names, user names and e-mail addresses are worked out once per list that
// arrives and the hits once per query, so a frame with thousands of
// accounts costs what its visible rows cost, also while the query is typed.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tarnwick::ui::admin {

// The lower-cased form used for matching: ASCII directly, anything else
// through the full Unicode mapping.
std::string fold(std::string_view text);

// The indices of the rows of `list` that `query` keeps, in list order: all
// of them for a query that is empty once trimmed; else those whose name,
// e-mail address or user name contains the trimmed, lower-cased query.
// `serial` tells lists apart (App::admin_users_serial); the result stays
// valid until the next call.
std::span<const std::uint32_t> search_users(const std::vector<nlohmann::json>& list, std::uint64_t serial,
                                            std::string_view query);

}  // namespace tarnwick::ui::admin
