/*
 * Finds a message's own React button among the widgets a rig client logs, and clicks its
 * neighbours by name. The calls go in order: the React widget returned by the first fixes the row
 * in which the second looks.
 */
#include "support/rig_toolbar.hpp"

#include <fmt/format.h>

#include <cmath>

namespace tarnwick::test {

std::optional<RigWidget> rest_on(RigClient& c, const std::string& text) {
    auto w = c.widget(text);
    // A text that vanishes while the list moves ends the loop, and the answer is nothing.
    for (int i = 0; i < 50 && w; ++i) {
        auto again = c.widget(text);
        if (again && again->y0 == w->y0) break;
        w = again;
    }
    if (!w) return std::nullopt;
    if (!c.ok(fmt::format("wheel 0 @{},{}", (w->x0 + w->x1) * 0.5f, (w->y0 + w->y1) * 0.5f))) return std::nullopt;
    // Its own toolbar, beside it (another's may still be fading out).
    for (int i = 0; i < 100; ++i)
        for (const auto& b : c.log())
            if (b.label == "React" && b.enabled && b.y0 >= w->y0 - 20 && b.y1 <= w->y1 + 20) return b;
    return std::nullopt;
}

bool click_in_toolbar(RigClient& c, const RigWidget& react, const std::string& name) {
    for (const auto& b : c.log())
        if (b.label == name && b.enabled && std::abs(b.y0 - react.y0) < 1) return c.click_at(b);
    return false;
}

}  // namespace tarnwick::test
