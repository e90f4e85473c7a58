// app::Texture: a picture held by the graphics processor, as the state keeps
// it. Copies share one picture; the last copy releases it. Holds the
// toolkit's texture id as a number, so the state carries no GUI types.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace tarnwick::app {

struct TexturePicture {
    std::uint64_t id = 0;  // the toolkit's texture id
    int width = 0;
    int height = 0;
    std::function<void(std::uint64_t)> release;  // frees the picture on the main thread

    TexturePicture(std::uint64_t id_, int w, int h, std::function<void(std::uint64_t)> free)
        : id(id_), width(w), height(h), release(std::move(free)) {}
    TexturePicture(const TexturePicture&) = delete;
    TexturePicture& operator=(const TexturePicture&) = delete;
    ~TexturePicture() {
        if (release) release(id);
    }
};

using Texture = std::shared_ptr<const TexturePicture>;

}  // namespace tarnwick::app
