/*
 * Serves emoji and avatars from one shared source, made on first use, that finds no picture and
 * ignores requests, so the painters are left with their placeholders.
 */
#include "ui/conversation/pictures.hpp"

namespace tarnwick::ui::chat {
namespace {

struct NotYet final : rich::Pictures, kit::PictureSource {
    std::optional<ImTextureID> picture(const std::string&) override { return std::nullopt; }
    void request(std::string_view) override {}
    std::optional<kit::Picture> find(std::string_view) const override { return std::nullopt; }
};

NotYet& not_yet() {
    static NotYet none;
    return none;
}

}  // namespace

rich::Pictures& emoji_pictures(app::App&) { return not_yet(); }
kit::PictureSource& avatar_pictures(app::App&) { return not_yet(); }

}  // namespace tarnwick::ui::chat
