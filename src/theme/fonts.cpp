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
#include "theme/emoji_font.hpp"
#include "theme/font_chain.hpp"
#include "theme/scale.hpp"

namespace tarnwick::theme {
namespace {

// Every rebuild bakes every range of every face again, so each face starts
// with what nearly all text needs: Latin-1 and Latin Extended-A, punctuation,
// currency and the replacement character. The rest is baked once some text
// uses it, from Inter when it has the glyph, else from the first face of the
// fallback chain that has it (theme/font_chain.hpp).
const ImWchar k_base_ranges[] = {0x0020, 0x017F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0xFFFD, 0xFFFD};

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
    baked_.push_back({key, font, {}, {}});
    return font;
}

void FontCache::merge_faces() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    for (Baked& b : baked_) {
        for (std::size_t i = 0; i < face_ranges_.size(); ++i) {
            if (face_ranges_[i].size() <= 1) continue;  // no characters yet: nothing of it is read
            if (std::find(b.faces.begin(), b.faces.end(), i) != b.faces.end()) continue;
            const chain::Face& f = chain::face(i);
            if (f.bytes.empty()) continue;
            ImFontConfig merge;
            merge.MergeMode = true;
            merge.DstFont = b.font;
            merge.FontNo = f.index;
            merge.OversampleH = 1;
            merge.OversampleV = 1;
            merge.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_NoHinting |
                                     (b.key.italics ? ImGuiFreeTypeBuilderFlags_Oblique : 0) |
                                     (b.key.weight >= 600 ? ImGuiFreeTypeBuilderFlags_Bold : 0);
            std::snprintf(merge.Name, sizeof(merge.Name), "fallback %zu", i);
            add_shared(*atlas, f.bytes, b.key.half_pixels / 2.f * f.size_scale, merge, face_ranges_[i].data());
            b.faces.push_back(i);
        }
    }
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
    merge_faces();
    // Faces baked before read the ranges again: the glyphs seen since join them.
    const auto inter = assets::bytes("inter_variable");
    for (ImFontConfig& c : atlas->ConfigData) {
        if (c.FontData == inter.data()) {
            c.GlyphRanges = inter_ranges_.data();
            continue;
        }
        for (std::size_t i = 0; i < face_ranges_.size(); ++i)
            if (c.FontData == chain::face(i).bytes.data() && c.FontNo == chain::face(i).index)
                c.GlyphRanges = face_ranges_[i].data();
    }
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
    if (c < 0x20 || invisible(c)) return;
    const auto at = std::lower_bound(later_.begin(), later_.end(), static_cast<ImWchar>(c));
    if (at != later_.end() && *at == c) return;  // baked already
    const auto gone = std::lower_bound(missing_.begin(), missing_.end(), static_cast<ImWchar>(c));
    if (gone != missing_.end() && *gone == c) return;  // no font has it
    int owner = -1;
    if (!chain::inter_has(c)) {
        const auto face = chain::face_for(c);
        if (!face) {
            missing_.insert(gone, static_cast<ImWchar>(c));
            return;
        }
        owner = static_cast<int>(*face);
    }
    owner_.insert(owner_.begin() + (at - later_.begin()), owner);
    later_.insert(at, static_cast<ImWchar>(c));
    glyphs_changed_ = true;
    repaint::request();
}

void FontCache::update_ranges() {
    if (!glyphs_changed_ && !inter_ranges_.empty()) return;
    glyphs_changed_ = false;
    std::vector<ImWchar> inter;
    std::vector<std::vector<ImWchar>> faces(chain::face_count());
    for (std::size_t i = 0; i < later_.size(); ++i) {
        if (owner_[i] < 0) inter.push_back(later_[i]);
        else faces[static_cast<std::size_t>(owner_[i])].push_back(later_[i]);
    }
    inter_ranges_.assign(std::begin(k_base_ranges), std::end(k_base_ranges));
    append_ranges(inter_ranges_, inter);
    inter_ranges_.push_back(0);
    face_ranges_.resize(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        face_ranges_[i].clear();
        append_ranges(face_ranges_[i], faces[i]);
        face_ranges_[i].push_back(0);
    }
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
    owner_.clear();
    missing_.clear();
    inter_ranges_.clear();
    face_ranges_.clear();
    emoji::reset();
    glyphs_changed_ = false;
    atlas_ = nullptr;
    ctx_ = nullptr;
    ++generation_;
}

FontCache& fonts() {
    static FontCache cache;
    return cache;
}

bool invisible(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE01EF);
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
        if (invisible(c)) {
            out[i] = 0;
            continue;
        }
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
    emoji::between_frames();
    layout_cache().end_frame();
}

}  // namespace tarnwick::theme
