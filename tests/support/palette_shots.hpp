// Screenshots of what a rig client shows in each of the four palettes,
// named "<name>-<palette>", and the same at the wide and the narrow size.
#pragma once
#include <string>
#include <utility>

#include "support/rig.hpp"

namespace tarnwick::test {

inline constexpr const char* k_palettes[] = {"light", "paper", "midnight", "graphite"};

inline bool palette_shots(RigClient& c, const std::string& name) {
    bool all = true;
    for (const char* palette : k_palettes) all = c.theme(palette) && c.shot(name + "-" + palette) && all;
    return all;
}

// 1180x780 ("-wide") then 560x460 ("-narrow"); the window stays narrow.
inline bool sized_shots(RigClient& c, const std::string& name) {
    return c.size(1180, 780) && palette_shots(c, name + "-wide") && c.size(560, 460) &&
           palette_shots(c, name + "-narrow");
}

// A light and a dark palette, wide (1180x780, "-wide") and narrow (560x780,
// "-narrow"); the window is wide again afterwards.
inline bool light_and_dark_shots(RigClient& c, const std::string& name) {
    bool all = true;
    for (const auto& [w, size] : {std::pair{1180, "-wide"}, std::pair{560, "-narrow"}}) {
        all = c.size(w, 780) && all;
        for (const char* palette : {"light", "midnight"})
            all = c.theme(palette) && c.shot(name + size + "-" + palette) && all;
    }
    return c.size(1180, 780) && all;
}

// Every palette, wide (1180x780, "-wide-<palette>") and narrow (560x780,
// "-narrow-<palette>"); the window is wide again afterwards.
inline bool every_palette_shots(RigClient& c, const std::string& name) {
    bool all = true;
    for (const auto& [w, size] : {std::pair{1180, "-wide"}, std::pair{560, "-narrow"}}) {
        all = c.size(w, 780) && all;
        all = palette_shots(c, name + size) && all;
    }
    return c.size(1180, 780) && all;
}

}  // namespace tarnwick::test
