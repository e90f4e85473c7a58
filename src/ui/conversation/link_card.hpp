// The card under a message that previews its first web link: the page's
// picture, site, title and description as the service reports them. It
// opens the link written in the message. No card until the preview has
// arrived, nor when the service has none.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app/msg.hpp"
#include "ui/conversation/message_row.hpp"

namespace tarnwick::ui::chat {

// The link of `text` that gets a card: its first link, when that is a web
// link outside the service at `base_url` (trailing slashes ignored).
std::optional<std::string> preview_link(const std::string& text, const Thread& thread, std::string_view base_url);

// The card's picture height for a card `w` wide.
float card_picture_height(float w);

// Draws the card below `top` in the column (left, width); returns the y of
// its end (`top` when there is no card).
float link_card(app::App& app, kit::Id list, const app::Msg& msg, const Thread& thread, float left, float width,
                float top);

}  // namespace tarnwick::ui::chat
