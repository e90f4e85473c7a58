/*
 * Works out the name and MIME type under which a picked file is sent. Content in memory answers
 * from its own fields, while a path is judged by its last component alone, without touching the
 * disk. A component that cannot be used leads to a fixed fallback.
 */
#include "net/picked.hpp"

#include "base/utf8.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace tarnwick::net {

namespace {

constexpr std::string_view octet = "application/octet-stream";

// Keys must be lower case, because mime() lowers the extension before it compares. A row beyond
// the 24 does not compile.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> mime_table{{
    {"png", "image/png"},       {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},       {"bmp", "image/bmp"},         {"webp", "image/webp"},
    {"heic", "image/heic"},     {"svg", "image/svg+xml"},     {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},       {"mov", "video/quicktime"},   {"mkv", "video/x-matroska"},
    {"avi", "video/x-msvideo"}, {"webm", "video/webm"},       {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},       {"wav", "audio/wav"},         {"ogg", "audio/ogg"},
    {"opus", "audio/ogg"},      {"pdf", "application/pdf"},   {"zip", "application/zip"},
    {"txt", "text/plain"},      {"log", "text/plain"},        {"md", "text/plain"},
}};


// The raw last component, or nothing for a root, an empty path or "..".
std::optional<std::string> last_component(const std::filesystem::path& p) {
    std::string name = p.filename().string();
    if (name.empty() || name == "..") return std::nullopt;
    return name;
}

}  // namespace

std::string Picked::name() const {
    if (auto* m = std::get_if<Memory>(&kind)) return m->name;
    auto last = last_component(std::get<Path>(kind).path);
    if (!last || !utf8::valid(*last)) return "file";
    return *last;
}

std::string Picked::mime() const {
    if (auto* m = std::get_if<Memory>(&kind)) return m->mime.empty() ? std::string(octet) : m->mime;
    auto last = last_component(std::get<Path>(kind).path);
    if (!last) return std::string(octet);
    auto dot = last->rfind('.');
    // A leading dot alone marks a hidden file, not an extension: ".png" gets the default type,
    // while "a.b.png" is looked up as "png".
    if (dot == std::string::npos || dot == 0) return std::string(octet);
    std::string ext = last->substr(dot + 1);
    if (ext.empty() || !utf8::valid(ext)) return std::string(octet);
    // Only ASCII letters are lowered, whatever the locale: "JPG" becomes "jpg" and finds
    // image/jpeg.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (auto& [e, type] : mime_table)
        if (e == ext) return std::string(type);
    return std::string(octet);
}

}  // namespace tarnwick::net
