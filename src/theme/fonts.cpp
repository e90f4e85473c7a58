#include "theme/fonts.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <imgui_freetype.h>
#include <imgui_internal.h>
#include <imgui_impl_opengl3.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <string>

#include <fmt/format.h>

#include "base/assets.hpp"
#include "base/log.hpp"
#include "base/repaint.hpp"
#include "theme/scale.hpp"

namespace tarnwick::theme {
namespace {

constexpr const char* k_fallback_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Every rebuild bakes every range of every face again, so each face starts
// with what nearly all text needs: Latin-1 and Latin Extended-A, punctuation,
// currency and the replacement character.
const ImWchar k_base_ranges[] = {0x0020, 0x017F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0xFFFD, 0xFFFD};
// The rest is baked into every face once some text has used it (a glyph from
// these blocks the faces lack). Inter: the rest of Latin, Greek, Cyrillic,
// letter-like signs, arrows, mathematics, shapes.
constexpr std::pair<char32_t, char32_t> k_inter_blocks[] = {
    {0x0180, 0x024F}, {0x0370, 0x04FF}, {0x2100, 0x215F}, {0x2190, 0x22FF}, {0x25A0, 0x25FF}};
// DejaVu Sans only fills gaps (merged glyphs never replace Inter's): arrows,
// mathematics, technical signs, shapes, symbols and dingbats.
constexpr std::pair<char32_t, char32_t> k_fallback_blocks[] = {{0x2190, 0x23FF}, {0x25A0, 0x27BF}};

template <std::size_t N>
bool in_blocks(const std::pair<char32_t, char32_t> (&blocks)[N], char32_t c) {
    for (const auto& [lo, hi] : blocks)
        if (c >= lo && c <= hi) return true;
    return false;
}

bool in_later_blocks(char32_t c) { return in_blocks(k_inter_blocks, c) || in_blocks(k_fallback_blocks, c); }

// Glyph ranges as the atlas reads them: pairs, ended by a zero.
void append_ranges(std::vector<ImWchar>& out, const std::vector<ImWchar>& sorted) {
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
        out.push_back(sorted[i]);
        out.push_back(sorted[j]);
        i = j + 1;
    }
}

// Mapped, not read: the faces touch only the tables and glyphs they bake, and
// the pages stay shared with every other program using the font.
std::span<const unsigned char> fallback_bytes() {
    static const std::span<const unsigned char> bytes = []() -> std::span<const unsigned char> {
        const int fd = ::open(k_fallback_path, O_RDONLY | O_CLOEXEC);
        struct stat st {};
        void* at = MAP_FAILED;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0)
            at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (fd >= 0) ::close(fd);
        if (at == MAP_FAILED) {
            log::get("theme")->warn("no symbol fallback font at {}; symbols Inter lacks show as boxes",
                                    k_fallback_path);
            return {};
        }
        return {static_cast<const unsigned char*>(at), static_cast<std::size_t>(st.st_size)};
    }();
    return bytes;
}

// Inter's advances as the outlines give them: the atlas builder rounds each
// up to a whole pixel, which blurs the difference between weights and spaces
// small text unevenly.
std::vector<std::pair<ImWchar, float>> exact_advances(const ImFont& font, const FontKey& key) {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    std::vector<std::pair<ImWchar, float>> out;
    auto inter = assets::bytes("inter_variable");
    if (!lib || inter.empty()) return out;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, inter.data(), static_cast<FT_Long>(inter.size()), inter_face_index(key.weight), &face))
        return out;
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;  // as the atlas builder sizes its faces
    req.height = static_cast<FT_Long>(key.half_pixels / 2.f * 64);
    if (FT_Request_Size(face, &req) == 0) {
        out.reserve(font.Glyphs.Size);
        for (const ImFontGlyph& g : font.Glyphs) {
            const FT_UInt index = FT_Get_Char_Index(face, g.Codepoint);
            if (index == 0) continue;  // a fallback font's glyph
            // The advance tables alone, without loading the outline: as linearHoriAdvance.
            FT_Fixed advance = 0;
            if (FT_Get_Advance(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, &advance) != 0) continue;
            out.emplace_back(static_cast<ImWchar>(g.Codepoint), advance / 65536.f);
        }
    }
    FT_Done_Face(face);
    return out;
}

// Dear ImGui copies the file for every face unless it may take the buffer
// over. It is handed the buffer as its own (so it makes no copy) and then told
// it is not (so it never frees it): every face reads the one copy, which lives
// as long as the process.
ImFont* add_shared(ImFontAtlas& atlas, std::span<const unsigned char> bytes, float px, ImFontConfig cfg,
                   const ImWchar* ranges) {
    cfg.FontData = const_cast<unsigned char*>(bytes.data());
    cfg.FontDataSize = static_cast<int>(bytes.size());
    cfg.FontDataOwnedByAtlas = true;
    cfg.SizePixels = px;
    cfg.GlyphRanges = ranges;
    ImFont* font = atlas.AddFont(&cfg);
    atlas.ConfigData.back().FontDataOwnedByAtlas = false;
    return font;
}

bool gl_backend_active() {
    const char* name = ImGui::GetIO().BackendRendererName;
    return name && std::strcmp(name, "imgui_impl_opengl3") == 0;
}

// The atlas is alpha only. The backend would upload it as RGBA, a copy four
// times its size kept beside the alpha, and as large again in the texture:
// the texture holds the one channel instead, sampled as white with that alpha.
void upload_alpha(ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
    GLint last_texture = 0, last_alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &last_alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(atlas.TexID)));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of any width
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, last_alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
}

// The backend makes its device objects, the font texture among them, on its
// first new frame and from an RGBA copy of the atlas: it is given a single
// white pixel to make that texture from, which `upload_alpha` then fills.
void make_texture(ImFontAtlas& atlas) {
    static unsigned int white = 0xFFFFFFFFu;
    const int w = atlas.TexWidth, h = atlas.TexHeight;
    atlas.TexPixelsRGBA32 = &white;
    atlas.TexWidth = atlas.TexHeight = 1;
    ImGui_ImplOpenGL3_NewFrame();
    if (!atlas.TexID) ImGui_ImplOpenGL3_CreateFontsTexture();
    atlas.TexPixelsRGBA32 = nullptr;
    atlas.TexWidth = w;
    atlas.TexHeight = h;
}

}  // namespace

int snap_weight(int weight) {
    return static_cast<int>(std::lround(std::clamp(weight, 100, 900) / 100.0)) * 100;
}

int inter_face_index(int weight) { return (snap_weight(weight) / 100) << 16; }

FontKey FontCache::key_of(const FontSpec& spec) const {
    const int half = static_cast<int>(std::lround(theme::font_pixels(std::max(spec.size, 1.f)) * 2));
    return {snap_weight(spec.weight), std::max(half, 2), spec.italics};
}

void FontCache::bind_current() {
    reset();
    atlas_ = ImGui::GetIO().Fonts;
    ctx_ = ImGui::GetCurrentContext();
    // Forget the fonts when their context goes, so a later context that
    // happens to reuse the address is never handed a dead font.
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    // (By then the context has already deleted its atlas.)
    hook.Callback = [](ImGuiContext* ctx, ImGuiContextHook*) { fonts().forget(ctx); };
    ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);
}

bool FontCache::owns_current_atlas() const {
    return ImGui::GetCurrentContext() == ctx_ && ctx_ && ImGui::GetIO().Fonts == atlas_;
}

ImFont* FontCache::find(const FontSpec& spec) {
    if (!ImGui::GetCurrentContext()) return nullptr;
    if (!owns_current_atlas()) bind_current();
    if (theme::pixels_per_point() != ppp_seen_) {
        // Other pixel sizes: what was laid out must be measured again.
        ppp_seen_ = theme::pixels_per_point();
        ++generation_;
    }
    const FontKey key = key_of(spec);
    for (const Baked& b : baked_)
        if (b.key == key) return b.font;
    if (std::find(wanted_.begin(), wanted_.end(), key) == wanted_.end()) {
        wanted_.push_back(key);
        repaint::request();
    }
    // Nearest stand-in for this frame: same italics first, then weight, then size.
    ImFont* best = nullptr;
    long best_cost = 0;
    for (const Baked& b : baked_) {
        long cost = (b.key.italics != key.italics ? 1'000'000L : 0) + std::abs(b.key.weight - key.weight) * 100L +
                    std::abs(b.key.half_pixels - key.half_pixels);
        if (!best || cost < best_cost) best = b.font, best_cost = cost;
    }
    return best ? best : (ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0]);
}

ImFont* FontCache::add(const FontKey& key) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    IM_ASSERT(!atlas->Locked && "fonts are baked between frames only");
    auto inter = assets::bytes("inter_variable");
    if (inter.empty()) return nullptr;
    const float px = key.half_pixels / 2.f;
    ImFontConfig cfg;
    cfg.FontNo = inter_face_index(key.weight);
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_NoHinting;
    if (key.italics) cfg.FontBuilderFlags |= ImGuiFreeTypeBuilderFlags_Oblique;
    std::snprintf(cfg.Name, sizeof(cfg.Name), "Inter %d%s %.1fpx", key.weight, key.italics ? " italic" : "", px);
    ImFont* font = add_shared(*atlas, inter, px, cfg, inter_ranges_.data());
    if (!font) return nullptr;
    const auto fb = fallback_bytes();
    if (!fb.empty()) {
        ImFontConfig merge;
        merge.MergeMode = true;
        merge.OversampleH = 1;
        merge.OversampleV = 1;
        merge.FontBuilderFlags = cfg.FontBuilderFlags | (key.weight >= 600 ? ImGuiFreeTypeBuilderFlags_Bold : 0);
        add_shared(*atlas, fb, px, merge, fallback_ranges_.data());
    }
    baked_.push_back({key, font, {}});
    return font;
}

bool FontCache::between_frames() {
    if (!ImGui::GetCurrentContext()) return false;
    if (!owns_current_atlas()) bind_current();
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const bool gl = gl_backend_active();
    if (wanted_.empty() && !glyphs_changed_) {
        if (gl && !atlas->TexID && atlas->TexPixelsAlpha8) {
            make_texture(*atlas);
            upload_alpha(*atlas);
        }
        return false;
    }
    // Building clears the atlas's texture id: the texture itself is kept and
    // filled again.
    const ImTextureID texture = atlas->TexID;
    const auto started = std::chrono::steady_clock::now();
    const std::size_t added = wanted_.size();
    std::string names;
    for (const FontKey& k : wanted_)
        names += fmt::format(" {}{}/{:.1f}", k.weight, k.italics ? "i" : "", k.half_pixels / 2.f);
    if (glyphs_changed_) {
        // Glyphs join faces measured before: measure them again.
        for (Baked& b : baked_) b.exact.clear();
    }
    update_ranges();
    for (const FontKey& k : wanted_) add(k);
    wanted_.clear();
    // Faces baked before read the ranges again: the glyphs seen since join them.
    const auto fb = fallback_bytes();
    for (ImFontConfig& c : atlas->ConfigData)
        c.GlyphRanges = !fb.empty() && c.FontData == fb.data() ? fallback_ranges_.data() : inter_ranges_.data();
    atlas->Build();
    restore_exact_advances();
    if (gl) {
        if (texture)
            atlas->SetTexID(texture);
        else
            make_texture(*atlas);
        upload_alpha(*atlas);
    }
    // Every face is rasterised again on each bake: the start-up profile reads this.
    log::get("theme")->debug(
        "fonts baked: {} new ({}), {} in all, {} later glyphs, atlas {}x{}, {:.1f} ms", added, names, baked_.size(),
        later_.size(), atlas->TexWidth, atlas->TexHeight,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    ++generation_;
    repaint::request();
    return true;
}

void FontCache::want_glyph(char32_t c) {
    if (!in_later_blocks(c)) return;
    const auto at = std::lower_bound(later_.begin(), later_.end(), static_cast<ImWchar>(c));
    if (at != later_.end() && *at == c) return;  // baked already, or no font has it
    later_.insert(at, static_cast<ImWchar>(c));
    glyphs_changed_ = true;
    repaint::request();
}

void FontCache::update_ranges() {
    if (!glyphs_changed_ && !inter_ranges_.empty()) return;
    glyphs_changed_ = false;
    std::vector<ImWchar> inter, fallback;
    for (ImWchar c : later_) {
        if (in_blocks(k_inter_blocks, c)) inter.push_back(c);
        if (in_blocks(k_fallback_blocks, c)) fallback.push_back(c);
    }
    inter_ranges_.assign(std::begin(k_base_ranges), std::end(k_base_ranges));
    append_ranges(inter_ranges_, inter);
    inter_ranges_.push_back(0);
    fallback_ranges_.clear();
    append_ranges(fallback_ranges_, fallback);
    fallback_ranges_.push_back(0);
}

void FontCache::restore_exact_advances() {
    for (Baked& b : baked_) {
        if (b.exact.empty()) b.exact = exact_advances(*b.font, b.key);
        ImFont& f = *b.font;
        for (const auto& [cp, adv] : b.exact) {
            if (ImFontGlyph* g = const_cast<ImFontGlyph*>(f.FindGlyphNoFallback(cp))) g->AdvanceX = adv;
            if (static_cast<int>(cp) < f.IndexAdvanceX.Size) f.IndexAdvanceX[static_cast<int>(cp)] = adv;
        }
        if (ImFontGlyph* tab = const_cast<ImFontGlyph*>(f.FindGlyphNoFallback(U'\t'))) {
            if (const ImFontGlyph* space = f.FindGlyphNoFallback(U' ')) {
                tab->AdvanceX = space->AdvanceX * 4;  // as Dear ImGui makes its tab
                if (f.IndexAdvanceX.Size > '\t') f.IndexAdvanceX['\t'] = tab->AdvanceX;
            }
        }
        if (f.FallbackGlyph) f.FallbackAdvanceX = f.FallbackGlyph->AdvanceX;
    }
}

ImFont* FontCache::bake(const FontSpec& spec) {
    ImFont* f = find(spec);
    between_frames();
    return find(spec) ? find(spec) : f;
}

void FontCache::forget(const ImGuiContext* ctx) {
    if (ctx == ctx_) reset();
}

void FontCache::reset() {
    baked_.clear();
    wanted_.clear();
    // A new atlas starts with the first blocks only.
    later_.clear();
    inter_ranges_.clear();
    glyphs_changed_ = false;
    atlas_ = nullptr;
    ctx_ = nullptr;
    ++generation_;
}

FontCache& fonts() {
    static FontCache cache;
    return cache;
}

void FontMetrics::advances(const FontSpec& spec, std::u32string_view chars, float* out) {
    ImFont* font = fonts().find(spec);
    if (!font || font->FontSize <= 0) {
        for (std::size_t i = 0; i < chars.size(); ++i) out[i] = spec.size * 0.5f;
        return;
    }
    const float scale = spec.size / font->FontSize;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const ImWchar c = static_cast<ImWchar>(chars[i]);
        // Glyphs past the first blocks are baked once some text uses them.
        if (c > 0x017F && !font->FindGlyphNoFallback(c)) fonts().want_glyph(c);
        out[i] = (c < static_cast<ImWchar>(font->IndexAdvanceX.Size) ? font->IndexAdvanceX.Data[c]
                                                                      : font->FallbackAdvanceX) *
                 scale;
    }
}

// Dear ImGui's line box is the baked pixel size: the size in points.
float FontMetrics::row_height(const FontSpec& spec) { return spec.size; }

FontMetrics& font_metrics() {
    static FontMetrics m;
    return m;
}

LayoutCache& layout_cache() {
    static LayoutCache c;
    return c;
}

std::shared_ptr<const Galley> layout_cached(const LayoutJob& job) { return layout_cache().layout(job, font_metrics()); }

namespace {

// The faces the sign-in screen draws with (the body face first: Dear ImGui's
// own widgets use it), baked together at start: each later bake rasterises
// every face again, and the first screen would wait for one per new face.
const FontSpec k_first_faces[] = {{15, 400, false}, {15, 600, false}, {30, 800, false}, {14.5f, 400, false},
                                  {13.5f, 400, false}, {13, 400, false}, {12, 400, false}};

}  // namespace

void install_fonts() {
    FontCache& c = fonts();
    if (!c.owns_current_atlas()) c.bind_current();
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;  // the atlas grows with every face: no spare half
    for (const FontSpec& f : k_first_faces) c.find(f);
    if (!c.between_frames() && io.FontDefault) return;  // installed already (while the window was made)
    if (ImFont* body = c.find(k_first_faces[0]); body && !c.pending()) io.FontDefault = body;
    layout_cache().clear();
}

void fonts_between_frames() {
    fonts().between_frames();
    layout_cache().end_frame();
}

}  // namespace tarnwick::theme
