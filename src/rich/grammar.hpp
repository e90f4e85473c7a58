// Message text cut into segments: web links, mentions of known names, emoji
// runs shown as pictures, and ordinary text. Pure functions of the text, linear
// in its length; nothing is cached and nothing is thrown. Joining the segments
// back (a mention as "@" and its name) gives the text byte for byte.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::rich {

struct Seg {
    enum Kind : std::uint8_t { Text, Link, Mention, Emoji };
    Kind kind = Text;
    std::string text;  // Text: the text; Link: the url; Mention: the name (no "@"); Emoji: the run as written
    std::string key;   // Emoji: the picture key
    bool me = false;   // Mention: the name is the signed-in user's
    friend bool operator==(const Seg&, const Seg&) = default;
};

Seg text_seg(std::string text);
Seg link_seg(std::string url);
Seg mention_seg(std::string name, bool me);
Seg emoji_seg(std::string text, std::string key);

// The whole grammar. `names` are tried in order (callers pass them longest
// first); `me` is the signed-in user's name.
std::vector<Seg> segments(std::string_view text, const std::vector<std::string>& names, std::string_view me);

// Mentions and emoji runs of a stretch that holds no link; appends to `out`.
void mentions(std::string_view text, const std::vector<std::string>& names, std::string_view me,
              std::vector<Seg>& out);

// Emoji runs alone (text that holds no links or mentions); appends Text and
// Emoji segments to `out`.
void emojify(std::string_view text, std::vector<Seg>& out);

// The picture key of one emoji sequence given as code points, or nothing when
// there is no picture for it. A skin tone the table lacks falls back to the
// picture without it.
std::optional<std::string> emoji_key(std::u32string_view chars);
// The same for a sequence given as UTF-8.
std::optional<std::string> emoji_key(std::string_view utf8);

// Where the picture of a key is served: "/emoji/{key}.webp".
std::string emoji_path(std::string_view key);

}  // namespace tarnwick::rich
