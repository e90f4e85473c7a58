/*
 * Works out how right-to-left text is shaped and ordered. needs is a plain range test that leaves
 * FriBidi unopened; analyse opens it and gives a paragraph's levels and shaped characters;
 * visual_order turns such levels into an order for drawing and needs no library.
 */
#include "theme/bidi.hpp"

#include <fribidi.h>

#include <algorithm>
#include <numeric>

#include "base/lazy/lazy.hpp"
#include "base/log.hpp"

namespace tarnwick::theme::bidi {

bool needs(std::u32string_view chars) {
    for (char32_t c : chars) {
        // The ranges take in whole blocks, unassigned characters included. The four single values
        // are the marks RLM, RLE, RLO and RLI, which set a direction without any right-to-left
        // letter.
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B ||
            c == 0x202E || c == 0x2067)
            return true;
    }
    return false;
}

std::optional<Paragraph> analyse(std::u32string_view chars) {
    if (auto error = lazy::open(lazy::Library::fribidi)) {
        // The warning is given once per run, as the same failure would come back with the next
        // text.
        static bool told = false;
        if (!told) log::get("theme")->warn("right-to-left text keeps its logical order: {}", *error);
        told = true;
        return std::nullopt;
    }
    const auto n = static_cast<FriBidiStrIndex>(chars.size());
    Paragraph p;
    p.shaped.assign(chars);
    p.levels.assign(chars.size(), 0);
    if (n == 0) return p;
    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiArabicProp> joining(chars.size());
    std::vector<FriBidiLevel> levels(chars.size());
    // Both character types are 32 bits wide, so fribidi_shape further down writes its forms
    // straight into p.shaped.
    auto* str = reinterpret_cast<FriBidiChar*>(p.shaped.data());
    fribidi_get_bidi_types(str, n, types.data());
    fribidi_get_bracket_types(str, n, types.data(), brackets.data());
    // A neutral start value lets the first strong character decide; the call writes the direction
    // it found back into dir, and p.base is read from that.
    FriBidiParType dir = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &dir, levels.data()) == 0)
        return std::nullopt;
    fribidi_get_joining_types(str, n, joining.data());
    // The order matters: joining needs the levels and the joining types, and shaping needs the
    // joined result.
    fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
    fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), n, joining.data(), str);
    for (std::size_t i = 0; i < chars.size(); ++i) p.levels[i] = static_cast<std::uint8_t>(levels[i]);
    p.base = FRIBIDI_IS_RTL(dir) ? 1 : 0;
    return p;
}

std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels) {
    std::vector<std::size_t> order(levels.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (levels.empty()) return order;
    const std::uint8_t high = *std::max_element(levels.begin(), levels.end());
    // 255 stands for "no odd level found"; the order then stays as it is.
    std::uint8_t low_odd = 255;
    for (std::uint8_t l : levels)
        if (l % 2 == 1) low_odd = std::min(low_odd, l);
    if (low_odd == 255) return order;
    // Levels 0 1 1 2 2 give 0 1 2 4 3 after level 2 and 0 3 4 2 1 after level 1: the right-to-left
    // part is turned round, while the number inside it reads forwards again.
    for (int level = high; level >= low_odd; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && levels[order[j]] >= level) ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return order;
}

}  // namespace tarnwick::theme::bidi
