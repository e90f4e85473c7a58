#include "ui/conversation/pictures.hpp"

#include <optional>

#include "ui/pictures.hpp"

namespace tarnwick::ui::chat {
namespace {

// The cache's view for this frame's state (main thread only).
AppPictures& of(app::App& app) {
    static std::optional<AppPictures> view;
    view.emplace(app);
    return *view;
}

}  // namespace

rich::Pictures& emoji_pictures(app::App& app) { return of(app); }
kit::PictureSource& avatar_pictures(app::App& app) { return of(app); }

}  // namespace tarnwick::ui::chat
