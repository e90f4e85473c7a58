#include "emoji_pictures.hpp"

#include "emoji_catalogue.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

namespace local_service {
namespace {

// Drops a libvips image when it goes out of scope.
struct Owned {
    VipsImage* image = nullptr;
    ~Owned() {
        if (image) g_object_unref(image);
    }
};

std::string vips_failure(const char* what) {
    std::string text = std::string(what) + ": " + vips_error_buffer();
    vips_error_clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

Result<std::string> draw(const std::string& chars) {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = VIPS_INIT("tarnwick-local-service") == 0; });
    if (!started) return Result<std::string>::fail("libvips could not start");
    std::error_code ec;
    if (!std::filesystem::exists(emoji_font_file, ec))
        return Result<std::string>::fail(std::string("The emoji font is not installed (") + emoji_font_file +
                                         ", Debian's fonts-noto-color-emoji).");
    // Drawn larger than needed and scaled down, so the edges stay smooth.
    Owned text, square, scaled;
    // The font is installed system-wide, so fontconfig finds it by name. Naming
    // the file as well would make libvips keep the file name's pointer past the
    // call and read it freed on the next one.
    if (vips_text(&text.image, chars.c_str(), "font", "Noto Color Emoji 56", "rgba", TRUE, "dpi", 72, nullptr))
        return Result<std::string>::fail(vips_failure("drawing the emoji"));
    const int side = std::max(vips_image_get_width(text.image), vips_image_get_height(text.image));
    // Centred on a transparent square: the client draws every emoji in a square.
    if (vips_gravity(text.image, &square.image, VIPS_COMPASS_DIRECTION_CENTRE, side, side, nullptr))
        return Result<std::string>::fail(vips_failure("squaring the emoji"));
    if (vips_thumbnail_image(square.image, &scaled.image, emoji_picture_side, "height", emoji_picture_side,
                             "size", VIPS_SIZE_FORCE, nullptr))
        return Result<std::string>::fail(vips_failure("scaling the emoji"));
    void* bytes = nullptr;
    size_t length = 0;
    if (vips_webpsave_buffer(scaled.image, &bytes, &length, "lossless", TRUE, nullptr))
        return Result<std::string>::fail(vips_failure("encoding the emoji"));
    std::string out(static_cast<const char*>(bytes), length);
    g_free(bytes);
    return Result<std::string>::ok(std::move(out));
}

}  // namespace

std::optional<Result<std::string>> emoji_webp(const std::string& key) {
    auto chars = emoji_chars(key);
    if (!chars) return std::nullopt;
    static std::mutex mu;
    static std::map<std::string, std::string> drawn;
    std::lock_guard lock(mu);
    if (auto it = drawn.find(key); it != drawn.end()) return Result<std::string>::ok(it->second);
    auto picture = draw(*chars);
    // A failure is not kept: the font may be installed while the service runs.
    if (picture) drawn.emplace(key, *picture);
    return picture;
}

}  // namespace local_service
