// What happens, told to the accounts it concerns: a room's new line to the
// members who are not in it (and its unread mark until they open it), a
// room opened, an account coming online or going offline, the summary of
// unread private messages, a profile or contact list that changed, a task
// given to someone or changed under them, a call's line in the private
// conversation of its two sides. Each function changes the model and leaves
// the live messages in `out` as (account, message): REST handlers hand them
// over as their reply's pushes, the live table sends them through the hub.
#pragma once

#include "model.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace local_service {

using Pushes = std::vector<std::pair<int32_t, json>>;

// A line was posted in the room: every member without a connection inside
// it now has the room unread and hears RoomActivity. `inside` are the
// accounts with a connection in the room.
void line_posted(Model& m, const Room& r, const std::set<int32_t>& inside, Pushes& out);
// The account has opened the room: read for it, and its other clients hear RoomRead.
void room_opened(Model& m, int32_t room, int32_t account, Pushes& out);
// The accounts that have the room unread.
bool room_unread(const Model& m, int32_t room, int32_t account);
// The accounts with a connection in the room, from the model's copy of who is where.
std::set<int32_t> inside_room(const Model& m, int32_t room);

// Who shows the account's online mark: the people of its contact list
// (asked, asking or accepted) and the members of the rooms it belongs to.
std::set<int32_t> presence_watchers(const Model& m, int32_t account);
void presence_changed(const Model& m, int32_t account, bool online, Pushes& out);

// UnreadPrivateNotifications for the reader: one entry per partner whose
// lines it has not read.
json unread_private_summary(const Model& m, int32_t reader);
void unread_private_changed(const Model& m, int32_t reader, Pushes& out);

// The account's name or picture changed: every joined connection may show
// it (the present users, contacts, partners, members), so each hears it.
json profile_changed(const Account& a, bool name, bool photo);
void contacts_changed(int32_t account, Pushes& out);

// A task of room `room` was given to `assignee` or changed under them by
// `actor`; nothing when they did it themselves.
void task_notice(const Model& m, int32_t room, int32_t actor, std::optional<int32_t> holder, const std::string& body,
                 Pushes& out);

// A call's entry in the conversation of caller and callee, stored as one of
// its lines and told to both sides as CallLogged. The texts the client draws
// as call lines: "Declined call", "Missed call", "Call · M:SS".
void call_logged(Model& m, int32_t caller, int32_t callee, const std::string& text, Pushes& out);
std::string call_length_text(std::chrono::steady_clock::duration length);

}  // namespace local_service
