// The picture decoder: a thread, "decode", that turns picture bytes into
// RGBA pixels one job at a time, in the order they came. The main thread
// makes the textures (the graphics context lives there) when it takes the
// results. Also reads the previews of pictures being attached, so a large
// file never stalls a frame.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "app/pixels.hpp"
#include "base/channel.hpp"

namespace tarnwick::app {

namespace job {
struct Avatar {
    std::string url;
};
struct File {
    std::int32_t file_id = 0;
    bool original = false;
};
// The preview of an attachment waiting in the composer, by its serial; the
// file is read here when it is on disk.
struct Preview {
    std::uint64_t serial = 0;
    std::string name;
    std::optional<std::filesystem::path> path;  // else the bytes of the job
};
}  // namespace job

struct Job {
    std::variant<job::Avatar, job::File, job::Preview> kind;
    std::string bytes;
};

namespace decoded {
struct Avatar {
    std::string url;
    Pixels pixels;
};
struct File {
    std::int32_t file_id = 0;
    bool original = false;
    Pixels pixels;
};
struct Preview {
    std::uint64_t serial = 0;
    std::string name;
    Pixels pixels;
};
}  // namespace decoded

using Decoded = std::variant<decoded::Avatar, decoded::File, decoded::Preview>;

// Largest sides of the textures.
inline constexpr int k_avatar_side = 1024;
inline constexpr int k_picture_side = 1024;
inline constexpr int k_original_side = 2048;
inline constexpr int k_preview_side = 160;

// Texture names: "avatar-{}" with the URL, "file-{}" or "file-{}-original"
// with the id, "pending-{}" with an attachment's name; and a job's.
std::string avatar_texture(const std::string& url);
std::string file_texture(std::int32_t file_id, bool original);
std::string preview_texture(const std::string& name);
std::string texture_name(const Job& job);

// Bytes decoded, turned upright and fitted within `largest`; nothing (with
// a warning naming `name`) when they are no picture.
std::optional<Pixels> decode(const std::string& name, std::string_view bytes, int largest);

// One job as the thread runs it; nothing when it gives no picture.
std::optional<Decoded> run_job(Job job);

struct Decoder {
    Sender<Job> jobs;
    Receiver<Decoded> done;

    Decoder() = default;
    Decoder(Decoder&&) noexcept = default;
    Decoder& operator=(Decoder&& other) noexcept;
    // Closes the jobs, then waits for the picture in hand.
    ~Decoder();

    // Starts "decode"; `repaint` is called after each finished picture.
    // When the thread cannot start, a warning is logged and every job is
    // dropped.
    static Decoder start(std::function<void()> repaint);

private:
    void stop();
    std::thread thread_;
};

}  // namespace tarnwick::app
