// The people most window tests start from: Ada, who owns room 1 ("General"),
// and Brook, its member, contacts of each other unless asked otherwise; and
// the room lines a test adds to them.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace tarnwick::test {

nlohmann::json ada_and_brook(bool contacts = true);

// `count` lines in `room`, ids `<prefix><i>`, a minute apart from 08:00 on
// 2026-12-20 unless `ts` says otherwise.
struct RoomLines {
    int room = 1;
    int count = 0;
    std::string prefix = "m-";
    std::function<std::string(int)> from;
    std::function<std::string(int)> text;
    std::function<std::string(int)> ts = {};
};
void add_lines(nlohmann::json& seed, const RoomLines& lines);

}  // namespace tarnwick::test
