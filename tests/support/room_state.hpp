// An open room drawn from state alone, for the screen tests: Ada in General
// (room 1) with its task lists in, and the lines and tasks they show.
#pragma once

#include <string>
#include <utility>

#include "support/router_frame.hpp"

namespace tarnwick::test {

// A line of Ada (db-1) or Brook, dated as the screenshots are.
inline app::Msg said(std::string id, std::string sender, std::string text) {
    app::Msg m;
    m.id = std::move(id);
    m.sender_id = std::move(sender);
    m.sender_name = m.sender_id == "db-1" ? "Ada Lovelace" : "Brook Mendel";
    m.mine = m.sender_id == "db-1";
    m.text = std::move(text);
    m.day = "2024-03-05";
    m.time = "09:41";
    return m;
}

inline protocol::TaskItem task_item(std::int32_t id, std::int32_t list, std::string text,
                                    std::string status = "open") {
    protocol::TaskItem i;
    i.id = id;
    i.list_id = list;
    i.text = std::move(text);
    i.status = std::move(status);
    return i;
}

inline void in_general(app::App& s) {
    sign_in_ada(s);
    protocol::RoomInfo general;
    general.id = 1;
    general.name = "General";
    general.is_member = true;
    s.rooms.push_back(general);
    s.view = app::View::room_of(1);
    s.joined_room = 1;
    s.tasks.room = 1;
    s.tasks.loaded_for = 1;
}

// Brook's link, Ada's reply quoting it, and a short line of Brook's.
inline void with_talk(app::App& s) {
    s.room_msgs.push_back(said("a", "db-2", "See https://example.test/page for the plan"));
    app::Msg reply = said("b", "db-1", "Read it, thanks.");
    reply.reply_to = protocol::ReplyRef{"a", "Brook Mendel", "See https://example.test/page for the plan"};
    s.room_msgs.push_back(reply);
    s.room_msgs.push_back(said("c", "db-2", "Short one."));
    s.jump_bottom = true;
}

}  // namespace tarnwick::test
