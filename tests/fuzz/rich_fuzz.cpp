// libFuzzer target for the message text grammar. The input's first line
// holds up to eight names separated by "," (the first is the signed-in
// user's); the rest is the message. It stops on a crash, a leak, a hang, or
// a broken rule: the segments join back to the message byte for byte, links
// start with a web prefix and end where the grammar says, mentions name a
// known name, every emoji run has the key the table gives it, and the emoji
// part alone also gives the message back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rich/emoji_table.hpp"
#include "rich/grammar.hpp"

namespace {

using namespace tarnwick::rich;

void require(bool ok) {
    if (!ok) __builtin_trap();
}

std::string joined(const std::vector<Seg>& segs) {
    std::string out;
    for (const Seg& s : segs) {
        if (s.kind == Seg::Mention) out += '@';
        out += s.text;
    }
    return out;
}

bool ends_link(char c) {
    return c == ')' || c == ']' || c == ',' || c == '.' || c == '!' || c == ';' || c == '?' || c == ':';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = input.find('\n');
    std::vector<std::string> names;
    std::string_view text = input;
    if (nl != std::string_view::npos && nl <= 256) {
        std::string_view line = input.substr(0, nl);
        text = input.substr(nl + 1);
        while (names.size() < 8) {
            const std::size_t comma = line.find(',');
            names.emplace_back(line.substr(0, comma));
            if (comma == std::string_view::npos) break;
            line.remove_prefix(comma + 1);
        }
    }
    const std::string me = names.empty() ? std::string() : names.front();

    const auto segs = segments(text, names, me);
    require(joined(segs) == text);
    const auto keys = emoji_keys();
    for (const Seg& s : segs) {
        require(!s.text.empty());
        switch (s.kind) {
        case Seg::Text:
            break;
        case Seg::Link:
            require(s.text.starts_with("https://") || s.text.starts_with("http://"));
            require(s.text.size() >= 8 && s.text != "https://");
            require(!ends_link(s.text.back()));
            require(s.text.find_first_of(" \t\n\r<") == std::string::npos);
            break;
        case Seg::Mention:
            require(std::find(names.begin(), names.end(), s.text) != names.end());
            require(s.me == (s.text == me));
            break;
        case Seg::Emoji:
            require(std::binary_search(keys.begin(), keys.end(), std::string_view(s.key)));
            require(emoji_key(std::string_view(s.text)) == s.key);
            break;
        }
    }
    std::vector<Seg> plain;
    emojify(text, plain);
    require(joined(plain) == text);
    for (const Seg& s : plain) require(s.kind == Seg::Text || s.kind == Seg::Emoji);
    return 0;
}
