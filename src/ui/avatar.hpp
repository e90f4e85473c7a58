// An avatar from the application's picture store: the photo at `path` once
// `App::avatars` holds it (asked for once through `App::request_avatar`),
// else the initials of `name` on the colour of `key`.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string_view>

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui {

void avatar(app::App& app, ImDrawList* dl, const ImRect& rect, std::string_view key, std::string_view name,
            std::optional<std::string_view> path);

}  // namespace tarnwick::ui
