#include "net/picked.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace tarnwick::net {

namespace {

constexpr std::string_view octet = "application/octet-stream";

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

bool valid_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        if (n == 4 || i + n >= s.size() + (n == 0 ? 1 : 0) || (n > 0 && i + n > s.size() - 1)) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        auto d = n > 0 ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (n == 1 && c < 0xC2) return false;
        if (n == 2 && ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F))) return false;
        if (n == 3 && (c > 0xF4 || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))) return false;
        i += n + 1;
    }
    return true;
}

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
    if (!last || !valid_utf8(*last)) return "file";
    return *last;
}

std::string Picked::mime() const {
    if (auto* m = std::get_if<Memory>(&kind)) return m->mime.empty() ? std::string(octet) : m->mime;
    auto last = last_component(std::get<Path>(kind).path);
    if (!last) return std::string(octet);
    auto dot = last->rfind('.');
    if (dot == std::string::npos || dot == 0) return std::string(octet);
    std::string ext = last->substr(dot + 1);
    if (ext.empty() || !valid_utf8(ext)) return std::string(octet);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (auto& [e, type] : mime_table)
        if (e == ext) return std::string(type);
    return std::string(octet);
}

}  // namespace tarnwick::net
