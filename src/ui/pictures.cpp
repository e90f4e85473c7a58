/*
 * Answers the painters' questions for pictures from the application's avatar map. find() only
 * looks, request() only asks, and picture() does both in one call, so a caller of picture() can
 * simply repeat it each frame until a texture comes back.
 */
#include "ui/pictures.hpp"

#include <cstdint>

#include "app/app.hpp"

namespace tarnwick::ui {
namespace {

// Goes through uintptr_t so that the id has the width of a pointer before the cast.
ImTextureID texture_id(const app::Texture& t) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(t->id));
}

}  // namespace

void AppPictures::request(std::string_view path) { app_.request_avatar(std::string(path)); }

std::optional<kit::Picture> AppPictures::find(std::string_view path) const {
    auto it = app_.avatars.find(std::string(path));
    // A path can have an entry whose texture is still null; it counts as not found.
    if (it == app_.avatars.end() || !it->second) return std::nullopt;
    const app::Texture& t = it->second;
    return kit::Picture{texture_id(t), ImVec2{static_cast<float>(t->width), static_cast<float>(t->height)}};
}

std::optional<ImTextureID> AppPictures::picture(const std::string& path) {
    app_.request_avatar(path);
    auto it = app_.avatars.find(path);
    if (it == app_.avatars.end() || !it->second) return std::nullopt;
    return texture_id(it->second);
}

void paint_avatar(app::App& app, ImDrawList* dl, const ImRect& rect, std::string_view key, std::string_view name,
                  std::optional<std::string_view> path) {
    AppPictures pictures(app);
    kit::paint_avatar(pictures, dl, rect, key, name, path);
}

}  // namespace tarnwick::ui
