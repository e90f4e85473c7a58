// One message line as the lists show it, built from the service's room and
// private entries or stamped now for a local copy, and the local day and
// time texts of an RFC 3339 time. Reads the clock and the time zone only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/chat_entries.hpp"

namespace tarnwick::app {

struct Msg {
    std::string id;
    std::string sender_id;
    std::string sender_name;
    std::string sender_role;
    std::string text;
    std::string day;   // local "%Y-%m-%d"
    std::string time;  // local "%H:%M"
    std::vector<protocol::FileRef> files;
    std::optional<protocol::ReplyRef> reply_to;
    std::vector<protocol::Reaction> reactions;
    std::string ts;  // RFC 3339
    std::optional<std::int32_t> task_list;
    bool edited = false;
    bool deleted = false;
    bool mine = false;
    bool call_log = false;

    // A line stamped with the current time (local copies, entries without one).
    static Msg now(std::string id, std::string sender_id, std::string sender_name, std::string sender_role,
                   std::string text, std::vector<protocol::FileRef> files,
                   std::optional<protocol::ReplyRef> reply_to, bool mine);
    static Msg from_chat(protocol::ChatEntry entry, std::string_view my_id);
    static Msg from_pm(protocol::PmEntry entry, std::string_view my_id);

    bool operator==(const Msg&) const = default;
};

// Local day "%Y-%m-%d" and time "%H:%M" of an RFC 3339 time; two empty texts
// when it does not read.
std::pair<std::string, std::string> day_and_time(std::string_view ts);

// The current UTC time: date "T" time, the fraction in 3, 6 or 9 digits as
// needed (none when zero), offset written "+00:00".
std::string now_rfc3339();

// The own line in `list` that announced exactly the files of `files` (by
// id, in order); nullptr when there is none or `files` is empty. A message
// with files is announced without a client-made id, so its local copy and
// the service's confirmation meet by their files.
Msg* own_line_with_files(std::vector<Msg>& list, const std::vector<protocol::FileRef>& files);

}  // namespace tarnwick::app
