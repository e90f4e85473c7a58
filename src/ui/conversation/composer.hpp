// The bar along the bottom of an open conversation: the reply strip while a
// reply is prepared, the files waiting to go, then the attach and emoji
// buttons, the field "composer-field" and Send (Enter sends,
// Shift+Enter breaks the line; the field grows to a cap and then scrolls
// inside), or a spinner while files go up; the typing pill just above it.
// A private conversation the service refuses messages to gets the locked
// bar instead. Nothing is kept but the field's cursor and focus.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tarnwick::app {
struct App;
class Context;
}  // namespace tarnwick::app

namespace tarnwick::ui::chat {

void composer(app::App& app, app::Context& ctx);
void locked_bar(app::App& app, const std::string& partner);

// The reply strip: icon, title and excerpt with a cancel button; true when
// cancel was clicked.
bool context_bar(const std::string& title, const std::string& text);

// The typing pill's text for these names (in list order); empty: no pill.
std::string typing_text(const std::vector<std::string>& names);

// The tallest the field grows before it scrolls inside, in points.
float composer_cap(float window_height);

}  // namespace tarnwick::ui::chat
