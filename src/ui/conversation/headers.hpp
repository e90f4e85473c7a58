// The bar at the top of an open conversation: the back button and the
// title; for a room the live connection's dot beside the title, for a
// private conversation the partner's avatar, name and handle (a click opens
// their profile card). Nothing is kept between frames.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/types.hpp"
#include "theme/color.hpp"

namespace tarnwick::app {
struct App;
class Context;
}

namespace tarnwick::ui::chat {

void room_header(app::App& app, std::int32_t room_id);
void pm_header(app::App& app, app::Context& ctx, const std::string& partner);

// The back button of both headers; true when clicked this frame.
bool back();

// What the connection dot shows. `elapsed`: whole seconds since the last
// sign of life, none when there was none.
struct Dot {
    enum class Tint : std::uint8_t { Faint, Success, Warning, Danger };
    Tint tint = Tint::Faint;
    bool blinking = false;
    std::string hover;  // empty: no hover text
    std::string side;   // empty: no side label
    std::optional<double> repaint_after;  // seconds
};
Dot dot_state(app::ConnState conn, std::optional<std::int64_t> elapsed, std::uint32_t reconnects,
              const std::optional<std::string>& conn_error);

// Whether the room header is compact at `available` points with a title
// `title_width` wide.
bool compact_header(bool narrow, float available, float title_width);

}  // namespace tarnwick::ui::chat
