/*
 * Finds a font face that can draw a given character, and keeps the answer. A lookup walks a fixed
 * order of known files, then faces added by earlier lookups, and finally asks Fontconfig, which
 * may add one more face to the chain. Faces are opened as the walk reaches them, and a face that
 * fails to open stays in its slot with no character map. Callers hold plain indices into one
 * process-wide list, so that list may grow but must never be reordered or shrunk. The state has no
 * locking.
 */
#include "theme/font_chain.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/assets.hpp"
#include "base/lazy/lazy.hpp"
#include "base/log.hpp"

namespace tarnwick::theme::chain {
namespace {

using Blocks = std::vector<std::pair<char32_t, char32_t>>;

// Symbols, arrows, mathematics, shapes and dingbats.
const Blocks k_symbol_blocks = {{0x2190, 0x23FF}, {0x25A0, 0x27BF}};
const Blocks k_hebrew_blocks = {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}};
const Blocks k_arabic_blocks = {{0x0600, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF},
                                {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}};
// Hangul jamo and syllables, CJK punctuation, kana, bopomofo, the ideographs
// and their compatibility forms, half- and full-width forms.
const Blocks k_cjk_blocks = {{0x1100, 0x11FF},   {0x2E80, 0x2FDF},   {0x2FF0, 0x2FFB}, {0x3000, 0x33FF},
                             {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA960, 0xA97F}, {0xAC00, 0xD7FF},
                             {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFFEF}, {0x20000, 0x3FFFF}};

struct Listed {
    const char* path;
    int index;  // face in a collection
};

// Each file once. Regular weights only: bold is made by the atlas.
const Listed k_files[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
    {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", 0},
    {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", 0},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0},  // the Japanese face
    {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", 0},
    {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 0},
};

// Separate from the file list because a file may be tried twice: DejaVu comes first for symbols
// alone and again at the end for any character.
struct Step {
    std::size_t file;      // into k_files
    const Blocks* blocks;  // null: any character
};

// The order faces are tried in: DejaVu first for symbols (it matches Inter's
// look there), the script faces for their blocks, then the broad faces.
const Step k_order[] = {{0, &k_symbol_blocks}, {1, &k_hebrew_blocks}, {2, &k_arabic_blocks}, {3, &k_cjk_blocks},
                        {4, &k_cjk_blocks},    {5, nullptr},          {0, nullptr}};

bool in(const Blocks& blocks, char32_t c) {
    for (const auto& [lo, hi] : blocks)
        if (c >= lo && c <= hi) return true;
    return false;
}

// Null when FreeType fails to start; callers test for that before opening a face.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Mapped, not read: the faces touch only the tables and glyphs they use, and
// the pages stay shared with every other program using the font. One mapping
// per file, however many faces read it.
std::span<const unsigned char> map_file(const std::string& path) {
    // Failures are kept too, as empty spans, so a missing file is tried once. Nothing is ever
    // unmapped, which keeps the spans handed out valid.
    static std::map<std::string, std::span<const unsigned char>> mapped;
    if (auto it = mapped.find(path); it != mapped.end()) return it->second;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    void* at = MAP_FAILED;
    // A zero-length mapping is an error, so an empty file counts as missing.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0)
        at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives its descriptor.
    if (fd >= 0) ::close(fd);
    std::span<const unsigned char> bytes;
    if (at != MAP_FAILED) bytes = {static_cast<const unsigned char*>(at), static_cast<std::size_t>(st.st_size)};
    mapped.emplace(path, bytes);
    return bytes;
}

// Ascent plus descent over the em: what the atlas sizes a face by.
float box_per_em(FT_Face f) {
    if (!f || f->units_per_EM == 0) return 1;
    // FreeType's descender is normally negative, so subtracting it adds its depth: 1900 and -500
    // on an em of 2000 give 1.2.
    return static_cast<float>(f->ascender - f->descender) / static_cast<float>(f->units_per_EM);
}

struct Entry {
    Face face;
    bool opened = false;
    FT_Face ft = nullptr;  // for its character map; null when the file is missing or unreadable
};

// Entries are held by pointer so that references to a Face, and to an Entry being opened, survive
// the vector growing.
struct Chain {
    std::vector<std::unique_ptr<Entry>> entries;
    std::unordered_map<char32_t, int> found;  // character -> entry, -1 for none
    bool fontconfig = true;
    bool fontconfig_failed = false;
    std::size_t mapped = 0;

    // The first entries mirror the file list one for one, which lets a Step's file number serve as
    // an entry index.
    Chain() {
        for (const Listed& l : k_files) {
            auto e = std::make_unique<Entry>();
            e->face.path = l.path;
            e->face.index = l.index;
            entries.push_back(std::move(e));
        }
    }
};

Chain& chain() {
    static Chain c;
    return c;
}

float inter_box_per_em() {
    static const float v = [] {
        auto inter = assets::bytes("inter_variable");
        FT_Face f = nullptr;
        if (!library() || inter.empty() ||
            FT_New_Memory_Face(library(), inter.data(), static_cast<FT_Long>(inter.size()), 0, &f) != 0)
            return 1.f;
        const float r = box_per_em(f);
        FT_Done_Face(f);
        return r;
    }();
    return v;
}

void open_entry(Entry& e) {
    if (e.opened) return;
    // Set before any work, so a face that fails is not tried again for the next character.
    e.opened = true;
    e.face.bytes = map_file(e.face.path);
    if (e.face.bytes.empty()) {
        log::get("theme")->debug("fallback face {} is not installed", e.face.path);
        return;
    }
    ++chain().mapped;
    if (!library() || FT_New_Memory_Face(library(), e.face.bytes.data(), static_cast<FT_Long>(e.face.bytes.size()),
                                         e.face.index, &e.ft) != 0) {
        log::get("theme")->warn("fallback face {} cannot be read", e.face.path);
        e.ft = nullptr;
        // Empty bytes make the atlas code skip this face, just as for a missing file.
        e.face.bytes = {};
        return;
    }
    // The atlas is alpha only and sizes faces by their outlines: a colour or
    // bitmap-only face (the emoji font) is drawn elsewhere.
    if (!FT_IS_SCALABLE(e.ft) || FT_HAS_COLOR(e.ft)) {
        FT_Done_Face(e.ft);
        e.ft = nullptr;
        e.face.bytes = {};
        return;
    }
    // With a box of 1.5 em here and 1.2 em for Inter the scale is 1.25: beside Inter at 16 px this
    // face is baked at 20 px, and both ems match.
    e.face.size_scale = box_per_em(e.ft) / inter_box_per_em();
}

bool entry_has(Entry& e, char32_t c) {
    open_entry(e);
    // Glyph index 0 is FreeType's answer for a character the face lacks.
    return e.ft && FT_Get_Char_Index(e.ft, c) != 0;
}

// The installed font Fontconfig ranks first among those that have `c`.
std::optional<std::pair<std::string, int>> ask_fontconfig(char32_t c) {
    Chain& ch = chain();
    if (!ch.fontconfig || ch.fontconfig_failed) return std::nullopt;
    // A true result means the library could not be opened; the flag then stops further attempts.
    if (lazy::open(lazy::Library::fontconfig)) {
        ch.fontconfig_failed = true;
        return std::nullopt;
    }
    static FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        ch.fontconfig_failed = true;
        return std::nullopt;
    }
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    std::optional<std::pair<std::string, int>> out;
    // The sorted list also holds fonts without the character, so each one's character set is
    // checked and the first that has it wins.
    for (int i = 0; fonts && i < fonts->nfont && !out; ++i) {
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c))
            continue;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        if (FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        // The path belongs to the font set destroyed below, hence the copy.
        out = std::pair{std::string(reinterpret_cast<const char*>(file)), index};
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(set);
    return out;
}

// Returns an entry index or -1. U+05D0 goes to the Hebrew face; if that is not installed, the walk
// continues to the two steps open to any character, Noto Sans and then DejaVu.
int look_up(char32_t c) {
    Chain& ch = chain();
    for (const Step& s : k_order)
        if ((!s.blocks || in(*s.blocks, c)) && entry_has(*ch.entries[s.file], c)) return static_cast<int>(s.file);
    // Faces Fontconfig named earlier are tried before it is asked again, as sorting the installed
    // fonts is costly.
    for (std::size_t i = std::size(k_files); i < ch.entries.size(); ++i)
        if (entry_has(*ch.entries[i], c)) return static_cast<int>(i);
    auto named = ask_fontconfig(c);
    if (!named) return -1;
    // Fontconfig can name a face already in the chain, for instance a listed one whose blocks
    // exclude this character. Its entry is reused, so no face appears twice.
    for (std::size_t i = 0; i < ch.entries.size(); ++i) {
        Entry& e = *ch.entries[i];
        if (e.face.path == named->first && e.face.index == named->second)
            return entry_has(e, c) ? static_cast<int>(i) : -1;
    }
    auto e = std::make_unique<Entry>();
    e->face.path = named->first;
    e->face.index = named->second;
    Entry& added = *e;
    ch.entries.push_back(std::move(e));
    log::get("theme")->debug("fallback face {} for U+{:04X}", named->first, static_cast<unsigned>(c));
    // An unusable face keeps its entry, so being named again finds it above and does not reopen
    // it.
    return entry_has(added, c) ? static_cast<int>(ch.entries.size() - 1) : -1;
}

}  // namespace

std::optional<std::size_t> face_for(char32_t c) {
    Chain& ch = chain();
    // Misses are remembered as -1 as well. The iterator stays valid because the lookup never
    // touches this map.
    auto [it, fresh] = ch.found.try_emplace(c, -1);
    if (fresh) it->second = look_up(c);
    if (it->second < 0) return std::nullopt;
    return static_cast<std::size_t>(it->second);
}

// The face stays open for the life of the process and reads straight from the embedded bytes.
bool inter_has(char32_t c) {
    static FT_Face face = [] {
        auto inter = assets::bytes("inter_variable");
        FT_Face f = nullptr;
        if (!library() || inter.empty() ||
            FT_New_Memory_Face(library(), inter.data(), static_cast<FT_Long>(inter.size()), 0, &f) != 0)
            return static_cast<FT_Face>(nullptr);
        return f;
    }();
    return face && FT_Get_Char_Index(face, c) != 0;
}

// Throws on an index past the end. The reference stays good as the chain grows.
const Face& face(std::size_t index) { return chain().entries.at(index)->face; }
// Can rise after a lookup, so tables sized by it must be sized again.
std::size_t face_count() { return chain().entries.size(); }

// Face 2 of a collection reads as its path followed by #2; face 0 is the bare path.
std::string describe(std::size_t index) {
    const Face& f = face(index);
    return f.index ? fmt::format("{}#{}", f.path, f.index) : f.path;
}

namespace test {
void use_fontconfig(bool on) {
    chain().fontconfig = on;
    // Remembered answers depend on the setting, so they are dropped; faces already added remain in
    // the chain.
    chain().found.clear();
}
std::size_t mapped_faces() { return chain().mapped; }
}  // namespace test

}  // namespace tarnwick::theme::chain
