// The lines of a busy room the benchmarks draw: four senders, every seventh
// line long enough to wrap with a link, reactions on every fifth, and (when
// asked) a picture on every ninth.
#pragma once

#include <fmt/format.h>

#include <vector>

#include "app/msg.hpp"

namespace tarnwick::bench {

inline std::vector<app::Msg> room_lines(int n, bool with_pictures) {
    std::vector<app::Msg> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        app::Msg m;
        m.id = fmt::format("m-{}", i);
        m.mine = i % 4 == 0;
        m.sender_id = m.mine ? "db-1" : fmt::format("db-{}", 2 + i % 3);
        m.sender_name = m.mine ? "Ada Lovelace" : "Brook Mendel";
        m.text = i % 7 == 0 ? fmt::format("Line {}: a longer message that wraps onto a second row of the bubble "
                                          "when the window is as wide as this one, with a link https://example.test",
                                          i)
                            : fmt::format("Line {} of the room", i);
        m.day = "2024-03-05";
        m.time = "10:00";
        if (i % 5 == 0) m.reactions = {{"\xF0\x9F\x91\x8D", {"db-1", "db-2"}}, {"\xF0\x9F\x94\xA5", {"db-3"}}};
        if (with_pictures && i % 9 == 0) {
            protocol::FileRef pic;
            pic.id = i;
            pic.filename = fmt::format("photo-{}.jpg", i);
            pic.mime = "image/jpeg";
            pic.width = 1600;
            pic.height = 1200;
            m.files.push_back(pic);
        }
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace tarnwick::bench
