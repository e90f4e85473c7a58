// Where the conversation's pictures come from: the application's picture
// cache, for emoji pictures in message text and profile photos in avatars.
// Until a picture has arrived the painters show their placeholders.
#pragma once
#include "rich/pictures.hpp"
#include "kit/avatars.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

rich::Pictures& emoji_pictures(app::App& app);
kit::PictureSource& avatar_pictures(app::App& app);

}  // namespace tarnwick::ui::chat
