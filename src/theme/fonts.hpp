// The interface fonts: Inter's variable build (embedded) with DejaVu Sans
// merged in for symbols Inter lacks; glyphs outside the common blocks are
// baked once text uses them. Each weight is one of Inter's named
// instances, baked per pixel size on first use. A font asked for during a
// frame that is not baked yet is noted; `between_frames` bakes it (the atlas
// is never rebuilt during a frame) and asks for a repaint, while the frame in
// progress uses the nearest baked one.
#pragma once
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "theme/text_layout.hpp"

namespace tarnwick::theme {

// The named instance nearest to a weight: 100 .. 900 in steps of 100.
int snap_weight(int weight);
// The FreeType face index of that instance (instance n is weight n x 100).
int inter_face_index(int weight);

struct FontKey {
    int weight = 400;  // snapped
    int half_pixels = 30;  // baked pixel size x 2
    bool italics = false;
    friend bool operator==(const FontKey&, const FontKey&) = default;
};

class FontCache {
public:
    // The baked font for a face at the current pixels per point; when it is
    // not baked yet, notes it and answers the nearest baked one (nothing when
    // none is baked at all).
    ImFont* find(const FontSpec& spec);
    // True when fonts or glyphs wait to be baked.
    bool pending() const { return !wanted_.empty() || glyphs_changed_; }
    // Notes a character that some text uses and the faces lack: the less
    // common blocks are baked only once something shows them.
    void want_glyph(char32_t c);
    // Between frames only: bakes what was noted, rebuilds the atlas (and the
    // OpenGL texture once one exists), asks for a repaint. True when it did.
    bool between_frames();
    // Bakes one face now; between frames only.
    ImFont* bake(const FontSpec& spec);
    // Changes whenever the atlas was rebuilt: laid-out text must be redone.
    std::uint64_t generation() const { return generation_; }

    // Baked at points x the toolkit's pixels per point.
    FontKey key_of(const FontSpec& spec) const;
    // Forgets every baked font (its context is gone).
    void reset();
    // Forgets the fonts when they belong to `ctx` (which is going).
    void forget(const ImGuiContext* ctx);
    // Starts afresh on the current context's atlas.
    void bind_current();
    // True when the cache's fonts are those of the current context's atlas.
    bool owns_current_atlas() const;

private:
    ImFont* add(const FontKey& key);

    struct Baked {
        FontKey key;
        ImFont* font;
        // Inter's unrounded advances for this face (codepoint, points x
        // pixels per point), measured once and put back after every rebuild.
        std::vector<std::pair<ImWchar, float>> exact;
        std::vector<std::size_t> faces;  // the fallback faces merged into it
    };
    // Merges every fallback face that has characters into every baked font
    // that lacks it.
    void merge_faces();
    void restore_exact_advances();
    void update_ranges();
    std::vector<Baked> baked_;
    // Characters beyond the first blocks that text has asked for, sorted,
    // with the face that has each (-1 Inter, else the fallback chain's face);
    // those no face has; and the glyph ranges every face is baked with (the
    // atlas keeps pointers to them).
    std::vector<ImWchar> later_;
    std::vector<int> owner_;
    std::vector<ImWchar> missing_;
    std::vector<ImWchar> inter_ranges_;
    std::vector<std::vector<ImWchar>> face_ranges_;
    bool glyphs_changed_ = false;
    std::vector<FontKey> wanted_;
    const ImFontAtlas* atlas_ = nullptr;
    const ImGuiContext* ctx_ = nullptr;
    std::uint64_t generation_ = 1;
    float ppp_seen_ = 1;
};

FontCache& fonts();

// Characters that take no space and draw nothing: joiners, marks of
// direction, variation selectors, tags, the byte order mark.
bool invisible(char32_t c);

// Metrics of the baked fonts, for layout.
class FontMetrics final : public TextMetrics {
public:
    void advances(const FontSpec& font, std::u32string_view chars, float* out) override;
    float row_height(const FontSpec& font) override;
    std::uint64_t generation() const override { return fonts().generation(); }
};

FontMetrics& font_metrics();
// The process's cache of laid-out text over the baked fonts.
LayoutCache& layout_cache();
std::shared_ptr<const Galley> layout_cached(const LayoutJob& job);

// Registers the fonts in the current context (the body face at 15 points
// becomes Dear ImGui's default font) and bakes the first screen's faces.
// Between frames only; again on the same context it does nothing. Needs no
// renderer: the shell runs it on a thread while the window is made.
void install_fonts();

// The window loop calls this between frames: bakes noted fonts and ends the
// layout cache's frame.
void fonts_between_frames();

}  // namespace tarnwick::theme
