#include "rich/grammar.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "rich/emoji_table.hpp"
#include "base/utf8.hpp"

namespace tarnwick::rich {
namespace {

constexpr std::size_t k_max_run = 12;  // characters tried for one emoji run

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_trailing_punctuation(char c) {
    return c == ')' || c == ']' || c == ',' || c == '.' || c == '!' || c == ';' || c == '?' || c == ':';
}

// Letters and numbers in the Unicode sense, or "_": a name followed by one of
// these is the start of a longer word, not a mention.
bool is_word_char(char32_t c) {
    if (c == U'_') return true;
    if (c < 0x80) return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    const auto u = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(u);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_skin_tone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

bool can_start_run(char32_t c, char32_t next) {
    if (c == 0xA9 || c == 0xAE || c >= 0x203C) return true;
    const bool keycap_base = (c >= U'0' && c <= U'9') || c == U'#' || c == U'*';
    return keycap_base && (next == 0xFE0F || next == 0x20E3);
}

bool extends_run(char32_t c) { return c == 0x200D || c == 0x20E3 || c == 0xFE0F || c >= 0x2000; }

// Keys are short: at most 12 parts of at most 6 digits and their dashes.
struct KeyBuf {
    std::array<char, k_max_run * 7> bytes{};
    std::size_t len = 0;
    void part(char32_t c) {
        if (len) bytes[len++] = '-';
        char digits[8];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[c & 0xF];
            c >>= 4;
        } while (c);
        while (n) bytes[len++] = digits[--n];
    }
    std::string_view view() const { return {bytes.data(), len}; }
};

bool in_table(std::string_view key) {
    const auto keys = emoji_keys();
    return std::binary_search(keys.begin(), keys.end(), key);
}

// What the table allows, found once from the keys: the code points keys
// start with, and the most parts a key has. Candidates that cannot match
// are dropped without building keys, so text in scripts above U+2000 costs
// one search per character.
struct TableFacts {
    std::vector<char32_t> firsts;  // sorted
    std::size_t max_parts = 0;
};

const TableFacts& facts() {
    static const TableFacts f = [] {
        TableFacts t;
        for (std::string_view key : emoji_keys()) {
            char32_t first = 0;
            std::size_t i = 0;
            for (; i < key.size() && key[i] != '-'; ++i)
                first = first * 16 + static_cast<char32_t>(key[i] <= '9' ? key[i] - '0' : key[i] - 'a' + 10);
            t.firsts.push_back(first);
            t.max_parts = std::max<std::size_t>(t.max_parts, 1 + std::count(key.begin(), key.end(), '-'));
        }
        std::sort(t.firsts.begin(), t.firsts.end());
        t.firsts.erase(std::unique(t.firsts.begin(), t.firsts.end()), t.firsts.end());
        return t;
    }();
    return f;
}

// Whether some length of the candidate could have a key.
bool may_match(std::u32string_view run) {
    for (char32_t c : run) {
        if (c == 0xFE0F) continue;
        if (is_skin_tone(c)) return true;  // its key, if any, starts later
        const auto& firsts = facts().firsts;
        return std::binary_search(firsts.begin(), firsts.end(), c);
    }
    return false;
}

// Parts left once selectors and skin tones are gone: a length with more
// than any key has can be skipped.
std::size_t toneless_parts(std::u32string_view run) {
    std::size_t n = 0;
    for (char32_t c : run) n += c != 0xFE0F && !is_skin_tone(c);
    return n;
}

void add_text(std::vector<Seg>& out, std::string_view text) {
    if (!text.empty()) out.push_back(text_seg(std::string(text)));
}

}  // namespace

Seg text_seg(std::string text) { return {Seg::Text, std::move(text), {}, false}; }
Seg link_seg(std::string url) { return {Seg::Link, std::move(url), {}, false}; }
Seg mention_seg(std::string name, bool me) { return {Seg::Mention, std::move(name), {}, me}; }
Seg emoji_seg(std::string text, std::string key) { return {Seg::Emoji, std::move(text), std::move(key), false}; }

std::optional<std::string> emoji_key(std::u32string_view chars) {
    KeyBuf all, toneless;
    bool dropped = false;
    std::size_t parts = 0;
    for (char32_t c : chars) {
        if (c == 0xFE0F) continue;
        // Longer than any key, or no code point at all.
        if (++parts > k_max_run || c > 0x10FFFF) return std::nullopt;
        all.part(c);
        if (is_skin_tone(c)) dropped = true;
        else toneless.part(c);
    }
    if (all.len && in_table(all.view())) return std::string(all.view());
    if (dropped && toneless.len && in_table(toneless.view())) return std::string(toneless.view());
    return std::nullopt;
}

std::optional<std::string> emoji_key(std::string_view utf8) {
    std::u32string chars;
    std::size_t parts = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const utf8::Decoded d = utf8::decode_at(utf8, i);
        if (d.ch != 0xFE0F && ++parts > k_max_run) return std::nullopt;  // longer than any key
        chars.push_back(d.ch);
        i += d.len;
    }
    return emoji_key(chars);
}

std::string emoji_path(std::string_view key) { return "/emoji/" + std::string(key) + ".webp"; }

void emojify(std::string_view text, std::vector<Seg>& out) {
    // Characters and where each starts; the run's bytes are cut from `text`
    // so malformed bytes pass through as they were.
    struct Char {
        char32_t ch;
        std::size_t at;
    };
    std::vector<Char> cs;
    cs.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Decoded d = utf8::decode_at(text, i);
        cs.push_back({d.ch, i});
        i += d.len;
    }
    auto byte_at = [&](std::size_t k) { return k < cs.size() ? cs[k].at : text.size(); };

    std::size_t pending = 0;  // byte where the pending text starts
    std::u32string run;
    for (std::size_t i = 0; i < cs.size();) {
        const char32_t next = i + 1 < cs.size() ? cs[i + 1].ch : 0;
        if (!can_start_run(cs[i].ch, next)) {
            ++i;
            continue;
        }
        std::size_t len = 1;
        while (len < k_max_run && i + len < cs.size() && extends_run(cs[i + len].ch)) ++len;
        run.clear();
        for (std::size_t k = 0; k < len; ++k) run.push_back(cs[i + k].ch);
        std::optional<std::string> key;
        if (!may_match(run)) len = 0;
        for (; len > 0; --len) {
            if (run[len - 1] == 0x200D) continue;
            if (toneless_parts(std::u32string_view(run).substr(0, len)) > facts().max_parts) continue;
            if ((key = emoji_key(std::u32string_view(run).substr(0, len)))) break;
        }
        if (!key) {
            ++i;
            continue;
        }
        add_text(out, text.substr(pending, cs[i].at - pending));
        const std::size_t end = byte_at(i + len);
        out.push_back(emoji_seg(std::string(text.substr(cs[i].at, end - cs[i].at)), std::move(*key)));
        pending = end;
        i += len;
    }
    add_text(out, text.substr(pending));
}

void mentions(std::string_view text, const std::vector<std::string>& names, std::string_view me,
              std::vector<Seg>& out) {
    std::size_t pending = 0, pos = 0;
    while (true) {
        const std::size_t at = text.find('@', pos);
        if (at == std::string_view::npos) break;
        const std::string_view after = text.substr(at + 1);
        const std::string* found = nullptr;
        for (const std::string& name : names) {
            if (name.empty() || !after.starts_with(name)) continue;
            if (name.size() == after.size() || !is_word_char(utf8::decode_at(after, name.size()).ch)) {
                found = &name;
                break;
            }
        }
        if (!found) {
            pos = at + 1;
            continue;
        }
        emojify(text.substr(pending, at - pending), out);
        out.push_back(mention_seg(*found, *found == me));
        pending = pos = at + 1 + found->size();
    }
    if (pending < text.size()) emojify(text.substr(pending), out);
}

std::vector<Seg> segments(std::string_view text, const std::vector<std::string>& names, std::string_view me) {
    std::vector<Seg> out;
    constexpr std::string_view k_https = "https://", k_http = "http://";
    // Next occurrence of each prefix at or after `pos`; found again only once
    // passed, so a text full of one prefix stays linear.
    std::size_t next_https = text.find(k_https), next_http = text.find(k_http);
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (next_https != std::string_view::npos && next_https < pos) next_https = text.find(k_https, pos);
        if (next_http != std::string_view::npos && next_http < pos) next_http = text.find(k_http, pos);
        const std::size_t start = std::min(next_https, next_http);
        if (start == std::string_view::npos) break;
        if (start > pos) mentions(text.substr(pos, start - pos), names, me, out);
        std::size_t end = start;
        while (end < text.size()) {
            const utf8::Decoded d = utf8::decode_at(text, end);
            if (d.ch == U'<' || is_white_space(d.ch)) break;
            end += d.len;
        }
        std::size_t trimmed = end;
        while (trimmed > start && is_trailing_punctuation(text[trimmed - 1])) --trimmed;
        const std::string_view url = text.substr(start, trimmed - start);
        if (url.size() < 8 || url == k_https) {
            mentions(text.substr(start, end - start), names, me, out);
            pos = end;
        } else {
            out.push_back(link_seg(std::string(url)));
            pos = trimmed;
        }
    }
    if (pos < text.size()) mentions(text.substr(pos), names, me, out);
    return out;
}

}  // namespace tarnwick::rich
