// Round pictures and avatars: a user's picture cropped into a circle, or
// their initials on a colour chosen from their key. Pictures come from the
// caller's picture store; nothing is kept here.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "kit/colour.hpp"

namespace tarnwick::ui::kit {

// The ten avatar colours.
extern const std::array<Rgba, 10> AVATAR_COLOURS;

// The colour index of a key: its UTF-16 code units hashed as h = h x 31 + u
// (unsigned 32-bit, wrapping), modulo 10; the name stands in for an empty key.
std::size_t avatar_colour_index(std::string_view key, std::string_view name);
// Relative luminance of an opaque colour (sRGB, linearised).
float relative_luminance(Rgba c);
// #15132E on fills lighter than 0.2, white on darker ones.
Rgba initials_colour(Rgba fill);

// A loaded picture: its texture and pixel size.
struct Picture {
    ImTextureID texture = nullptr;
    ImVec2 size{1, 1};
};

// Where avatars find their pictures (the application's picture store).
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Asks for the picture once; repeated calls for the same path do nothing.
    virtual void request(std::string_view path) = 0;
    // The picture once it has arrived.
    virtual std::optional<Picture> find(std::string_view path) const = 0;
};

// Texture coordinates of a point (u, v in 0..1 of the rectangle) that show
// the centred square of a w x h picture.
ImVec2 cover_uv(ImVec2 uv, ImVec2 picture_size);

// The picture in a circle inscribed in `rect`, cropped to its centred square.
void round_image(ImDrawList* dl, const ImRect& rect, ImTextureID texture, ImVec2 picture_size);
// The initials of `name` on the key's colour.
void paint_initials(ImDrawList* dl, const ImRect& rect, std::string_view key, std::string_view name);
// The picture at `path` when it has arrived (asking for it once), else the initials.
void paint_avatar(PictureSource& pictures, ImDrawList* dl, const ImRect& rect, std::string_view key,
                  std::string_view name, std::optional<std::string_view> path);

}  // namespace tarnwick::ui::kit
