#include "theme/text.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <vector>

#include "base/utf8.hpp"
#include "theme/fonts.hpp"
#include "theme/text_paint.hpp"

namespace tarnwick::theme {

TextFormat format(Rgba color, float size, int weight) {
    TextFormat f;
    f.size = size;
    f.color = color;
    f.weight = weight;
    return f;
}

LayoutJob job(std::string_view text, Rgba color, float size, int weight) {
    LayoutJob j;
    j.append(text, 0, format(color, size, weight));
    return j;
}

ImVec2 anchored(Anchor anchor, ImVec2 pos, float w, float h) {
    const float x = anchor.h == HAlign::Left ? pos.x : anchor.h == HAlign::Center ? pos.x - w / 2 : pos.x - w;
    const float y = anchor.v == VAlign::Top ? pos.y : anchor.v == VAlign::Center ? pos.y - h / 2 : pos.y - h;
    return {x, y};
}

Rect paint_text_with(TextMetrics& metrics, ImDrawList* dl, Anchor anchor, std::string_view text, Rgba color,
                     ImVec2 pos, float size, int weight) {
    const Galley g = layout(job(text, color, size, weight), metrics);
    const ImVec2 c = anchored(anchor, pos, g.width, g.height);
    if (dl) paint_galley(dl, g, c);
    return {c.x, c.y, c.x + g.width, c.y + g.height};
}

Rect paint_text(ImDrawList* dl, Anchor anchor, std::string_view text, Rgba color, ImVec2 pos, float size,
                int weight) {
    auto g = layout_cached(job(text, color, size, weight));
    const ImVec2 c = anchored(anchor, pos, g->width, g->height);
    if (dl) paint_galley(dl, *g, c);
    return {c.x, c.y, c.x + g->width, c.y + g->height};
}

std::string upper(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::string initials(std::string_view name) {
    std::vector<std::u32string> words;
    std::u32string cur;
    for (char32_t c : utf8::decode(name)) {
        if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
            if (!cur.empty()) words.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) words.push_back(std::move(cur));
    if (words.empty()) return "?";
    std::u32string picked;
    if (words.size() == 1) picked = words[0].substr(0, 2);
    else picked = {words.front()[0], words.back()[0]};
    return upper(utf8::encode(picked));
}

}  // namespace tarnwick::theme
