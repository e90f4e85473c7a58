// The application's picture cache as the painters see it: avatars and
// emoji pictures are found in `App::avatars` by their path, and the first
// ask for a path fetches it once (`App::request_avatar`). Until the bytes
// have arrived and been decoded the answer is nothing, so the painters
// show their placeholder. Main thread only; holds nothing but the state.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>

#include "rich/pictures.hpp"
#include "kit/avatars.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui {

class AppPictures final : public kit::PictureSource, public rich::Pictures {
public:
    explicit AppPictures(app::App& app) : app_(app) {}

    void request(std::string_view path) override;
    std::optional<kit::Picture> find(std::string_view path) const override;
    std::optional<ImTextureID> picture(const std::string& path) override;

private:
    app::App& app_;
};

// An avatar from the state's pictures (see kit::paint_avatar).
void paint_avatar(app::App& app, ImDrawList* dl, const ImRect& rect, std::string_view key, std::string_view name,
                  std::optional<std::string_view> path);

}  // namespace tarnwick::ui
