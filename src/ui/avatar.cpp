/*
 * Adapts the application's avatar store to the picture interface the kit paints from; each call
 * wraps the state in a source that lives only for that call.
 */
#include "ui/avatar.hpp"

#include <cstdint>
#include <string>

#include "app/app.hpp"
#include "ui/kit/avatars.hpp"

namespace tarnwick::ui {
namespace {

class StatePictures final : public kit::PictureSource {
public:
    explicit StatePictures(app::App& app) : app_(app) {}
    void request(std::string_view path) override { app_.request_avatar(std::string(path)); }
    std::optional<kit::Picture> find(std::string_view path) const override {
        auto it = app_.avatars.find(std::string(path));
        // A path never stored and an entry holding no picture give the same answer, so the painter
        // can't tell them apart.
        if (it == app_.avatars.end() || !it->second) return std::nullopt;
        const auto& t = *it->second;
        return kit::Picture{reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(t.id)),
                            {static_cast<float>(t.width), static_cast<float>(t.height)}};
    }

private:
    app::App& app_;
};

}  // namespace

void avatar(app::App& app, ImDrawList* dl, const ImRect& rect, std::string_view key, std::string_view name,
            std::optional<std::string_view> path) {
    StatePictures pictures(app);
    kit::paint_avatar(pictures, dl, rect, key, name, path);
}

}  // namespace tarnwick::ui
