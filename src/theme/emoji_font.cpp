/*
 * Finds emoji in text and supplies them as pictures on an OpenGL texture. cluster_at tells how
 * many characters form one emoji; tile takes such a cluster and a pixel height, has the font turn
 * it into glyphs, scales their bitmaps and packs the result into an atlas. Results are remembered,
 * failures included. Font file, font objects and atlas are shared function statics, used without
 * locks. between_frames deletes the textures that full atlases left behind, and reset forgets the
 * texture names so that the next tile starts afresh.
 */
#include "theme/emoji_font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <harfbuzz/hb.h>
#include <unicode/uchar.h>
#include <GL/gl.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/lazy/lazy.hpp"
#include "base/log.hpp"

#include <fmt/format.h>

namespace tarnwick::theme::emoji {
namespace {

constexpr const char* k_font_path = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr int k_atlas_side = 512;
// The picture's height and the space around it, in units of the text size
// (a row of text is one size high).
constexpr float k_height = 0.92f;
constexpr float k_aspect = 136.f / 128.f;  // the colour font's pictures
constexpr float k_air = 0.1f;

bool pictographic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC); }
bool emoji_default(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION); }
bool regional(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool skin_tone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool tag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }

}  // namespace

// Answers the length in characters of the emoji that starts at `at`, or 0 when the text there is
// not shown as one. `at` should be the start of a cluster: from the middle of a flag, the second
// half would pair with the next flag's first.
std::size_t cluster_at(std::u32string_view s, std::size_t at) {
    if (at >= s.size()) return 0;
    const char32_t c = s[at];
    // Below U+203C only the copyright and registered signs are pictographs:
    // Latin text and its punctuation never reach the character database.
    if (c < 0x203C && c != 0xA9 && c != 0xAE) {
        // Keycaps: a digit, "#" or "*" with the keycap mark, U+FE0F optional.
        if (!((c >= U'0' && c <= U'9') || c == U'#' || c == U'*')) return 0;
        // "1", U+FE0F, U+20E3 gives 3 and "1", U+20E3 gives 2; a digit without the keycap mark
        // gives 0 and stays text.
        std::size_t j = at + 1;
        if (j < s.size() && s[j] == 0xFE0F) ++j;
        return j < s.size() && s[j] == 0x20E3 ? j + 1 - at : 0;
    }
    // Two regional indicators make one flag, so four in a row are two clusters of 2; one left
    // alone counts as 1.
    if (regional(c)) return at + 1 < s.size() && regional(s[at + 1]) ? 2 : 1;
    if (!pictographic(c) && !skin_tone(c)) return 0;
    // Some pictographs are text by default, such as the heart U+2764: alone it gives 0, followed
    // by U+FE0F it gives 2. A skin tone, tags or a joined pictograph settle it as well.
    bool shown = emoji_default(c);
    std::size_t j = at + 1;
    for (;;) {
        if (j < s.size() && s[j] == 0xFE0E && !shown) return 0;  // asked to show as text
        if (j < s.size() && s[j] == 0xFE0F) {
            shown = true;
            ++j;
        }
        if (j < s.size() && skin_tone(s[j])) {
            shown = true;
            ++j;
        }
        // The flag of England is U+1F3F4, five tag letters and the closing tag U+E007F, which lies
        // in the same range: 7 characters.
        if (j < s.size() && tag(s[j])) {  // subdivision flags
            while (j < s.size() && tag(s[j])) ++j;
            shown = true;
        }
        // A joiner is taken only together with a pictograph after it, so a trailing one stays
        // outside the cluster. The loop then starts over to pick up the new part's own selector
        // and skin tone; three people joined by two joiners give 5.
        if (j + 1 < s.size() && s[j] == 0x200D && pictographic(s[j + 1])) {
            shown = true;
            j += 2;
            continue;
        }
        break;
    }
    return shown ? j - at : 0;
}

// Worked out from constants without asking the font, so layout does not depend on its being there.
// At size 20 the picture is 18.4 high and 19.55 wide, and 2 of air make the advance 21.55.
float advance(float size) { return k_height * size * k_aspect + k_air * size; }
float height(float size) { return k_height * size; }

namespace {

// Maps the font file once and never unmaps it: the FreeType face and the HarfBuzz blob read from
// these bytes without a copy. A failure is kept too, as an empty span.
std::span<const unsigned char> font_bytes() {
    static const std::span<const unsigned char> bytes = []() -> std::span<const unsigned char> {
        const int fd = ::open(k_font_path, O_RDONLY | O_CLOEXEC);
        struct stat st {};
        void* at = MAP_FAILED;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0)
            at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        // The mapping outlives the descriptor.
        if (fd >= 0) ::close(fd);
        if (at == MAP_FAILED) {
            log::get("theme")->warn("no colour emoji font at {}; emoji show as text", k_font_path);
            return {};
        }
        return {static_cast<const unsigned char*>(at), static_cast<std::size_t>(st.st_size)};
    }();
    return bytes;
}

struct Font {
    bool tried = false;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;  // null without HarfBuzz: single characters only

    // Opens the font on the first call and repeats that answer afterwards, so a failure is logged
    // once and not tried again. A missing HarfBuzz still counts as ready, with shaper left null.
    bool ready() {
        if (tried) return face != nullptr;
        tried = true;
        const auto bytes = font_bytes();
        if (bytes.empty() || FT_Init_FreeType(&lib) != 0) return false;
        // The font's pictures are bitmaps of fixed sizes. The first size is selected here, and
        // render scales from it to the height asked for.
        if (FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0 ||
            face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
            log::get("theme")->warn("the colour emoji font at {} cannot be read", k_font_path);
            if (face) FT_Done_Face(face);
            face = nullptr;
            return false;
        }
        if (auto error = lazy::open(lazy::Library::harfbuzz)) {
            log::get("theme")->warn("emoji sequences show as their parts: {}", *error);
        } else {
            hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                             nullptr);
            hb_face_t* hf = hb_face_create(blob, 0);
            shaper = hb_font_create(hf);
            // The font holds a reference to the face and the face one to the blob, so the local
            // references can go.
            hb_face_destroy(hf);
            hb_blob_destroy(blob);
        }
        return true;
    }

    // The font's glyphs for one emoji; empty when it has none for a part.
    std::vector<unsigned> glyphs(std::u32string_view cluster) {
        std::vector<unsigned> out;
        if (shaper) {
            hb_buffer_t* buf = hb_buffer_create();
            hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(cluster.data()),
                                static_cast<int>(cluster.size()), 0, static_cast<int>(cluster.size()));
            // Sets direction and script from the characters; hb_shape needs a direction.
            hb_buffer_guess_segment_properties(buf);
            hb_shape(shaper, buf, nullptr, 0);
            unsigned n = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
            // After shaping, `codepoint` holds a glyph index, no longer a character.
            for (unsigned i = 0; i < n; ++i) out.push_back(info[i].codepoint);
            hb_buffer_destroy(buf);
        } else {
            // Without the shaper just the first character is looked up. The cluster must not be
            // empty, which tile checks.
            out.push_back(FT_Get_Char_Index(face, cluster.front()));
        }
        // Glyph 0 means the font lacks the character. One such part empties the whole answer, so
        // that tile can try a simpler form.
        if (std::find(out.begin(), out.end(), 0u) != out.end()) out.clear();
        return out;
    }
};

Font& font() {
    static Font f;
    return f;
}

// The atlas calls OpenGL directly and hands its texture name to Dear ImGui as a texture id, which
// fits only this renderer.
bool gl_backend_active() {
    if (!ImGui::GetCurrentContext()) return false;
    const char* name = ImGui::GetIO().BackendRendererName;
    return name && std::strcmp(name, "imgui_impl_opengl3") == 0;
}

// Straight-alpha RGBA pixels of one emoji at `height` pixels: each glyph's
// picture scaled by area (averaged premultiplied, as the font stores it),
// side by side when the font draws the sequence as several.
std::vector<std::uint32_t> render(Font& f, const std::vector<unsigned>& glyphs, int height, int& width) {
    width = 0;
    struct Part {
        std::vector<std::uint8_t> bgra;
        int w = 0, h = 0;
    };
    std::vector<Part> parts;
    for (unsigned g : glyphs) {
        // One glyph that cannot be loaded, or is not in colour, gives up the whole emoji: an empty
        // result means "no picture".
        if (FT_Load_Glyph(f.face, g, FT_LOAD_COLOR) != 0) return {};
        const FT_Bitmap& bm = f.face->glyph->bitmap;
        if (bm.width == 0 || bm.rows == 0) continue;  // a part that draws nothing
        if (bm.pixel_mode != FT_PIXEL_MODE_BGRA) return {};
        Part p;
        p.w = static_cast<int>(bm.width);
        p.h = static_cast<int>(bm.rows);
        // The pixels are copied because the next FT_Load_Glyph reuses the face's glyph slot.
        // Copying goes row by row, as the bitmap's pitch may differ from four bytes per pixel.
        p.bgra.resize(static_cast<std::size_t>(p.w) * p.h * 4);
        for (int y = 0; y < p.h; ++y)
            std::memcpy(&p.bgra[static_cast<std::size_t>(y) * p.w * 4], bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch,
                        static_cast<std::size_t>(p.w) * 4);
        parts.push_back(std::move(p));
    }
    if (parts.empty()) return {};
    // The first part sets the scale for all widths: a 136 x 128 picture at height 32 has scale
    // 0.25 and becomes 34 wide. Rows are fitted to the height part by part.
    const float scale = static_cast<float>(height) / static_cast<float>(parts.front().h);
    std::vector<int> widths;
    for (const Part& p : parts) widths.push_back(std::max(1, static_cast<int>(std::lround(p.w * scale))));
    for (int w : widths) width += w;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
    int left = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const Part& p = parts[k];
        const int w = widths[k];
        const float sx = static_cast<float>(p.w) / w, sy = static_cast<float>(p.h) / height;
        for (int y = 0; y < height; ++y) {
            // The source rows behind one target row, at least one of them even when enlarging.
            // From 128 rows to 32, sy is 4 and target row 5 averages rows 20 to 23.
            const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
            for (int x = 0; x < w; ++x) {
                const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
                float b = 0, g = 0, r = 0, a = 0;
                int n = 0;
                for (int yy = y0; yy < y1 && yy < p.h; ++yy)
                    for (int xx = x0; xx < x1 && xx < p.w; ++xx) {
                        const std::uint8_t* px = &p.bgra[(static_cast<std::size_t>(yy) * p.w + xx) * 4];
                        b += px[0], g += px[1], r += px[2], a += px[3];
                        ++n;
                    }
                // A fully transparent box stays zero; going on would divide by a zero alpha below.
                if (n == 0 || a <= 0) continue;
                // Premultiplied in the font; straight alpha for the draw lists' blending.
                const auto chan = [&](float v) {
                    // Both sums run over the same pixels, so their number cancels out. Two opaque
                    // red pixels and two empty ones give red 510 and alpha 510: full red at alpha
                    // 128, with no dark fringe.
                    return static_cast<std::uint32_t>(std::clamp(std::lround(v * 255.f / a), 0L, 255L));
                };
                const auto alpha = static_cast<std::uint32_t>(std::clamp(std::lround(a / n), 0L, 255L));
                // Red sits in the lowest byte, which on a little-endian machine is the byte order
                // GL_RGBA with GL_UNSIGNED_BYTE reads.
                out[static_cast<std::size_t>(y) * width + left + x] = chan(r) | chan(g) << 8 | chan(b) << 16 | alpha << 24;
            }
        }
        left += w;
    }
    return out;
}

// Pictures packed in rows on one texture; a full texture is replaced by a
// new one, and the old one released between frames (this frame's draw lists
// may still point at it).
struct Atlas {
    GLuint texture = 0;
    int x = 0, y = 0, row = 0;
    std::vector<GLuint> retired;
    std::map<std::pair<std::u32string, int>, std::optional<Tile>> tiles;

    void fresh() {
        if (texture) retired.push_back(texture);
        // The remembered tiles point into the old texture, so they go with it and are drawn anew
        // when asked for.
        tiles.clear();
        x = y = row = 0;
        // The bound texture is noted and put back at the end, so that code drawing around this
        // call keeps its state.
        GLint last = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Starts fully transparent, so the space around a picture blends to nothing under linear
        // filtering.
        const std::vector<std::uint32_t> clear(static_cast<std::size_t>(k_atlas_side) * k_atlas_side, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, k_atlas_side, k_atlas_side, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last));
    }

    // Where a w x h picture goes (one pixel of space around it), or nothing
    // when even an empty texture has no room.
    std::optional<std::pair<int, int>> place(int w, int h) {
        // Tested before anything else, so that a picture too wide for any texture does not throw
        // away a filled one. The limit is 510 pixels a side.
        if (w + 2 > k_atlas_side || h + 2 > k_atlas_side) return std::nullopt;
        if (!texture) fresh();
        // The next row starts below the tallest picture of this one. A 34 x 32 picture takes a
        // cell of 36 x 34, so 14 of them fit side by side.
        if (x + w + 2 > k_atlas_side) {
            x = 0;
            y += row;
            row = 0;
        }
        if (y + h + 2 > k_atlas_side) {
            // Also sets x, y and row back to 0, so the position read below is the new texture's
            // first cell.
            fresh();
        }
        const std::pair<int, int> at{x + 1, y + 1};
        x += w + 2;
        row = std::max(row, h + 2);
        return at;
    }
};

Atlas& atlas() {
    static Atlas a;
    return a;
}

}  // namespace

// Returns the picture of one cluster, made on first request and then served from the atlas.
// Nothing means that the caller has to show text instead.
std::optional<Tile> tile(std::u32string_view cluster, int height_px) {
    if (cluster.empty() || height_px < 1 || !gl_backend_active()) return std::nullopt;
    // Capped before the key is built, so all greater heights share one entry; the tile reports the
    // height it really has.
    height_px = std::min(height_px, 256);
    Atlas& a = atlas();
    std::pair<std::u32string, int> key{std::u32string(cluster), height_px};
    // A remembered failure is returned here as well, which keeps the font from being asked, and
    // the warning from being logged, on each frame.
    if (auto it = a.tiles.find(key); it != a.tiles.end()) return it->second;
    Font& f = font();
    std::optional<Tile> made;
    if (f.ready()) {
        auto glyphs = f.glyphs(cluster);
        if (glyphs.empty()) {
            // A sequence the font does not know: without its skin tones, else its first picture.
            std::u32string plain;
            for (char32_t c : cluster)
                if (!skin_tone(c)) plain.push_back(c);
            if (!plain.empty() && plain != cluster) glyphs = f.glyphs(plain);
            if (glyphs.empty() && cluster.size() > 1) glyphs = f.glyphs(cluster.substr(0, 1));
        }
        int w = 0;
        const auto pixels = glyphs.empty() ? std::vector<std::uint32_t>{} : render(f, glyphs, height_px, w);
        if (pixels.empty()) {
            std::string parts;
            for (char32_t c : cluster) parts += fmt::format(" U+{:04X}", static_cast<unsigned>(c));
            log::get("theme")->warn("the emoji font has no picture for{} ({} glyphs); it shows as text", parts, glyphs.size());
        }
        if (!pixels.empty()) {
            // The place is taken before a.texture is read, because place may switch to a new
            // texture.
            if (const auto at = a.place(w, height_px)) {
                GLint last = 0, align = 4;
                glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
                glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
                glBindTexture(GL_TEXTURE_2D, a.texture);
                // The pixels lie in rows of exactly w times four bytes; a row length set elsewhere
                // would shear the picture.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                glTexSubImage2D(GL_TEXTURE_2D, 0, at->first, at->second, w, height_px, GL_RGBA, GL_UNSIGNED_BYTE,
                                pixels.data());
                glPixelStorei(GL_UNPACK_ALIGNMENT, align);
                glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last));
                // Pixel positions become 0..1 coordinates: a picture 34 wide at x = 1 spans 1/512
                // to 35/512, leaving out the space around it.
                const float s = 1.f / k_atlas_side;
                made = Tile{reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(a.texture)),
                            {at->first * s, at->second * s},
                            {(at->first + w) * s, (at->second + height_px) * s},
                            static_cast<float>(w),
                            static_cast<float>(height_px)};
            }
        }
    }
    // Stored last, since place may have emptied the map on the way.
    a.tiles.emplace(std::move(key), made);
    return made;
}

// Call it when no draw list that names a retired texture is still to be rendered. While another
// renderer is active the names stay queued.
void between_frames() {
    Atlas& a = atlas();
    if (a.retired.empty() || !gl_backend_active()) return;
    glDeleteTextures(static_cast<GLsizei>(a.retired.size()), a.retired.data());
    a.retired.clear();
}

// Drops the names without deleting the textures, so it suits the case where their OpenGL context
// is already gone. With texture at 0, the next place creates a new one; the font stays open.
void reset() {
    Atlas& a = atlas();
    a.texture = 0;
    a.retired.clear();
    a.tiles.clear();
    a.x = a.y = a.row = 0;
}

}  // namespace tarnwick::theme::emoji
