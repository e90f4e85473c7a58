// Reading the fields of one server message kind from the members (or array
// values) left after the tag; used by read_server_message. The field tables
// live in server_kinds.cpp.
#pragma once

#include "protocol/reader.hpp"
#include "protocol/server_message.hpp"

#include <cstddef>

namespace tarnwick::protocol {

// Reads kind number `index` (Other for server_tag_count) from `rest`, an
// object or array, into `out`. Errors go to `cx`, without position.
bool read_server_kind(std::size_t index, ReadContext& cx, const Value& rest, ServerMessage& out);

}  // namespace tarnwick::protocol
