/*
 * Builds the JSON seed a test starts from. ada_and_brook makes the accounts, a room and an empty
 * message list; add_lines then appends to that list.
 */
#include "support/seeds.hpp"

#include <fmt/format.h>

namespace tarnwick::test {

nlohmann::json ada_and_brook(bool contacts) {
    nlohmann::json s = nlohmann::json::parse(R"({
      "accounts": [
        {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
        {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
      ],
      "rooms": [{"id": 1, "name": "General", "owner": "ada", "members": ["brook"]}],
      "messages": []
    })");
    if (contacts) s["contacts"] = nlohmann::json::parse(R"([{"from": "ada", "to": "brook", "status": "accepted"}])");
    return s;
}

// `from` and `text` have no default, and calling an empty std::function throws, so set both
// whenever `count` is above zero.
void add_lines(nlohmann::json& seed, const RoomLines& lines) {
    for (int i = 0; i < lines.count; ++i) {
        // The default time counts minutes from 08:00 and wraps after 23:59: i = 75 gives 09:15,
        // and i = 960 gives 08:00 again.
        std::string ts = lines.ts ? lines.ts(i)
                                  : fmt::format("2026-12-20T{:02}:{:02}:00Z", 8 + i / 60 % 16, i % 60);
        seed["messages"].push_back({{"room", lines.room},
                                    {"from", lines.from(i)},
                                    {"id", fmt::format("{}{}", lines.prefix, i)},
                                    {"ts", ts},
                                    {"text", lines.text(i)}});
    }
}

}  // namespace tarnwick::test
