// The state the screen tests start from: Ada signed in and connected, the
// room "General" (id 1) open, and lines of that room.
#pragma once
#include <string>

#include "support/app_harness.hpp"
#include "theme/theme.hpp"

namespace tarnwick::test {

// Ada (the harness's signed-in user) with a token and connected, on the
// desktop's pointer-sized targets.
inline void signed_in(AppHarness& h) {
    theme::set_touch_targets(false);
    h.app.token = "t";
    h.app.me->username = "ada";
    h.app.conn = app::ConnState::Connected;
}

inline void open_general(AppHarness& h) {
    signed_in(h);
    protocol::RoomInfo general;
    general.id = 1;
    general.name = "General";
    general.is_member = true;
    h.app.rooms.push_back(general);
    h.app.view = app::View::room_of(1);
    h.app.joined_room = 1;
    h.app.jump_bottom = true;
}

// A line of the open room from "db-1" (Ada, own) or anyone else.
inline app::Msg room_line(std::string id, std::string text, const std::string& sender) {
    app::Msg m;
    m.id = std::move(id);
    m.sender_id = sender;
    m.sender_name = sender == "db-1" ? "Ada" : "Brook Mendel";
    m.mine = sender == "db-1";
    m.text = std::move(text);
    m.day = "2024-03-05";
    m.time = "10:00";
    return m;
}

}  // namespace tarnwick::test
