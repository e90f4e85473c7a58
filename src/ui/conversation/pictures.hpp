// Where the conversation's pictures come from: emoji pictures for message
// text and profile photos for avatars. Until the application's picture
// store answers these, every picture is "not here yet", so emoji keep their
// transparent place and avatars show initials.
#pragma once
#include "rich/pictures.hpp"
#include "ui/kit/avatars.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

rich::Pictures& emoji_pictures(app::App& app);
kit::PictureSource& avatar_pictures(app::App& app);

}  // namespace tarnwick::ui::chat
