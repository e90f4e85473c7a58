/*
 * Turns a font weight into a face index and registers the embedded Inter font with Dear ImGui's
 * atlas under it. Each call adds a separate font for one size and weight.
 */
#include "lib/fonts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lib/assets.hpp"
#include "lib/log.hpp"

namespace tarnwick::lib {

// FreeType reads the named instance from the upper 16 bits of the index. Weight 650 rounds to step
// 7, and 50 is clamped to 100, hence step 1.
int inter_face_index(int weight) {
    // Instances 1..9 are Thin (100) .. Black (900); instance 0 is the default.
    int step = static_cast<int>(std::lround(std::clamp(weight, 100, 900) / 100.0));
    return step << 16;
}

ImFont* add_inter(float pixels, int weight) {
    auto data = assets::bytes("inter_variable");
    if (data.empty()) {
        log::get("theme")->warn("the interface font is missing; using the built-in font");
        return nullptr;
    }
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;  // the bytes live in the binary
    cfg.FontNo = inter_face_index(weight);
    cfg.OversampleH = 1;
    std::snprintf(cfg.Name, sizeof(cfg.Name), "Inter %d %.0fpx", weight, pixels);
    // Pairs of first and last code point, ended by 0. Static because the atlas keeps the pointer,
    // not a copy.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF,
                                     0x2000, 0x206F, 0x20A0, 0x20CF, 0x2100, 0x218F, 0x2190, 0x21FF,
                                     0x2200, 0x22FF, 0x2500, 0x25FF, 0};
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(data.data()),
                                                      static_cast<int>(data.size()), pixels, &cfg, ranges);
}

}  // namespace tarnwick::lib
