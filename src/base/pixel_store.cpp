/*
 * Keeps pictures as files named after the picture and a hash of the bytes it was made from, so a
 * changed source leads to another file name and the old picture is no longer found. keep() writes
 * a fixed header and the raw pixels, and find() checks the header, the length and the pixel hash
 * before it returns anything. The folder is the only shared state; use_folder() must set it first,
 * and until then lookups miss and keeping does nothing.
 */
#include "base/pixel_store.hpp"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "base/log.hpp"

namespace tarnwick::pixel_store {

namespace {

// The format's own mark; a change of layout changes it, and old files miss.
constexpr std::array<char, 8> k_magic{'T', 'W', 'P', 'X', '0', '0', '2', '\n'};
// Mark, width, height, the source's hash, the pixels' hash.
constexpr std::size_t k_header = k_magic.size() + 4 + 4 + 8 + 8;
// Far beyond any icon or tray picture; a larger header is a damaged file.
constexpr std::uint32_t k_max_side = 4096;

// Guards the folder setting. find() and keep() copy what they need under it and do their file work
// unlocked.
std::mutex mutex;
std::optional<std::filesystem::path>& folder() {
    static std::optional<std::filesystem::path> f;
    return f;
}

// The result is part of file names and headers, so changing either constant makes every kept file
// miss.
std::uint64_t fnv1a(std::span<const unsigned char> bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// With no slash or dot allowed, a name cannot lead out of the folder.
bool fair_name(std::string_view name) {
    if (name.empty() || name.size() > 96) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

std::filesystem::path file_of(const std::filesystem::path& dir, std::string_view name, std::uint64_t hash) {
    // Padded to 16 hex digits: "icon-send-32" with hash 0xab gives
    // "icon-send-32-00000000000000ab.rgba".
    return dir / fmt::format("{}-{:016x}.rgba", name, hash);
}

void put_u32(std::string& out, std::uint32_t v) {
    // Lowest byte first whatever the machine's own order: 32 is written as 20 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_u64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
std::uint64_t get_le(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    // Starts at the last byte, the highest one, so 20 00 00 00 reads back as 32.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

void use_folder(std::filesystem::path next) {
    std::lock_guard lock(mutex);
    // Only a named folder: an empty path would write where the program runs.
    if (next.empty()) folder().reset();
    else folder() = std::move(next);
}

bool holds_any() {
    std::lock_guard lock(mutex);
    if (!folder()) return false;
    std::error_code ec;
    // A folder that is missing or cannot be read sets ec, which ends the loop and gives false
    // instead of throwing.
    for (auto it = std::filesystem::directory_iterator(*folder(), ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".rgba") return true;
    return false;
}

std::optional<Pixels> find(std::string_view name, std::span<const unsigned char> source) {
    std::filesystem::path path;
    const std::uint64_t hash = fnv1a(source);
    {
        std::lock_guard lock(mutex);
        if (!folder() || !fair_name(name)) return std::nullopt;
        path = file_of(*folder(), name, hash);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    unsigned char header[k_header];
    if (!in.read(reinterpret_cast<char*>(header), k_header)) return std::nullopt;
    if (std::memcmp(header, k_magic.data(), k_magic.size()) != 0) return std::nullopt;
    // The header holds the mark at 0, width at 8, height at 12, the source's hash at 16 and the
    // pixels' hash at 24; the pixels follow at 32.
    const auto width = static_cast<std::uint32_t>(get_le(header + 8, 4));
    const auto height = static_cast<std::uint32_t>(get_le(header + 12, 4));
    // The sides are checked before the buffer is sized from them, which limits it to 4096 * 4096 *
    // 4 bytes, 64 MiB.
    if (get_le(header + 16, 8) != hash || width == 0 || height == 0 || width > k_max_side || height > k_max_side)
        return std::nullopt;
    Pixels out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba.resize(std::size_t{width} * height * 4);
    if (!in.read(reinterpret_cast<char*>(out.rgba.data()), static_cast<std::streamsize>(out.rgba.size())))
        return std::nullopt;
    // Exactly as long as written: a longer file is not ours either.
    if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    // A flipped bit among the pixels would be drawn at every start.
    if (get_le(header + 24, 8) != fnv1a(out.rgba)) return std::nullopt;
    return out;
}

void keep(std::string_view name, std::span<const unsigned char> source, const Pixels& pixels) {
    std::filesystem::path dir;
    {
        std::lock_guard lock(mutex);
        if (!folder() || !fair_name(name)) return;
        dir = *folder();
    }
    // The same limits as in find(), so no file is written that find() would refuse for its size.
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > int(k_max_side) || pixels.height > int(k_max_side) ||
        pixels.rgba.size() != std::size_t(pixels.width) * pixels.height * 4)
        return;
    const std::uint64_t hash = fnv1a(source);
    std::string bytes(k_magic.data(), k_magic.size());
    put_u32(bytes, static_cast<std::uint32_t>(pixels.width));
    put_u32(bytes, static_cast<std::uint32_t>(pixels.height));
    put_u64(bytes, hash);
    put_u64(bytes, fnv1a(pixels.rgba));
    bytes.append(reinterpret_cast<const char*>(pixels.rgba.data()), pixels.rgba.size());

    std::error_code ec;
    // An error here is not looked at: without the folder, opening the file below fails and is
    // logged.
    std::filesystem::create_directories(dir, ec);
    const auto path = file_of(dir, name, hash);
    // Written aside and renamed, so a reader never finds half a file.
    auto aside = path;
    // The process id keeps two running programs from writing the same file, and the ".part" ending
    // keeps holds_any() from counting it.
    aside += fmt::format(".{}.part", ::getpid());
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            log::get("")->debug("pictures: could not keep {} in {}", name, dir.string());
            out.close();
            std::filesystem::remove(aside, ec);
            return;
        }
    }
    // Both names are in one folder, so the rename replaces an older picture in a single step.
    std::filesystem::rename(aside, path, ec);
    if (ec) {
        log::get("")->debug("pictures: could not keep {}: {}", name, ec.message());
        std::filesystem::remove(aside, ec);
    }
}

}  // namespace tarnwick::pixel_store
