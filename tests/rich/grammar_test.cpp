// The message text grammar over tables of messages: links and where they end,
// mentions at word boundaries, emoji runs (ZWJ sequences, keycaps, skin
// tones, flags) and mixed scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rich/grammar.hpp"

namespace tarnwick::rich {

// Found by argument-dependent lookup, so it has to sit in the namespace of Seg and outside the
// unnamed one. A failed comparison then shows a segment as, say, Emoji('...', 1f44d).
void PrintTo(const Seg& s, std::ostream* os) {
    // Indexed by the numeric value of kind, so the order has to follow the enumerators, and a new
    // kind needs its entry here.
    static const char* const kinds[] = {"Text", "Link", "Mention", "Emoji"};
    *os << kinds[s.kind] << "('" << s.text << "'";
    if (s.kind == Seg::Emoji) *os << ", " << s.key;
    if (s.kind == Seg::Mention && s.me) *os << ", me";
    *os << ")";
}

namespace {

Seg T(std::string s) { return text_seg(std::move(s)); }
Seg L(std::string s) { return link_seg(std::move(s)); }
// The second argument marks the signed-in user, so a row names it just where that user is
// mentioned.
Seg M(std::string s, bool me = false) { return mention_seg(std::move(s), me); }
Seg E(std::string s, std::string key) { return emoji_seg(std::move(s), std::move(key)); }

// "Ann" is also the start of "Ann Lee", which lets the tables show which of two fitting names is
// taken. "Bo" is the signed-in user that check assumes by default.
const std::vector<std::string> k_names = {"Ann Lee", "Ann", "Bo"};

// Joining the segments back gives the message.
std::string joined(const std::vector<Seg>& segs) {
    std::string out;
    // A mention segment holds the name without its "@", so the sign is put back here: M("Ann")
    // contributes "@Ann".
    for (const Seg& s : segs) out += (s.kind == Seg::Mention ? "@" : "") + s.text;
    return out;
}

struct Case {
    const char* what;
    std::string text;
    std::vector<Seg> want;
};

// Splits each row's text with the names above and compares the result twice. Both are EXPECTs, so
// one wrong row does not hide the rows after it. With the default user, a row that mentions Bo has
// to expect M("Bo", true).
void check(const std::vector<Case>& cases, const std::string& me = "Bo") {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = segments(c.text, k_names, me);
        EXPECT_EQ(got, c.want);
        // Also catches a row whose expected segments themselves drop or alter a byte, which the
        // comparison above would accept.
        EXPECT_EQ(joined(got), c.text);
    }
}

TEST(Grammar, Links) {
    check({
        {"full stop trimmed and read again", "see https://a/b.", {T("see "), L("https://a/b"), T(".")}},
        {"brackets", "(http://x)", {T("("), L("http://x"), T(")")}},
        {"every trailing mark", "https://a/b?!;:,.])", {L("https://a/b"), T("?!;:,.])")}},
        {"marks inside stay", "https://a.b/c?d=1,2", {L("https://a.b/c?d=1,2")}},
        {"ends at a space", "https://a b", {L("https://a"), T(" b")}},
        {"ends at a tab", "https://a\tb", {L("https://a"), T("\tb")}},
        {"ends at a no-break space", "https://a\u00a0b", {L("https://a"), T("\u00a0b")}},
        {"ends at an ideographic space", "https://a\u3000b", {L("https://a"), T("\u3000b")}},
        {"ends at a line break", "https://a\nb", {L("https://a"), T("\nb")}},
        {"an opening < ends it", "https://a<b", {L("https://a"), T("<b")}},
        {"a closing > does not", "<https://a>", {T("<"), L("https://a>")}},
        {"prefix alone", "https://", {T("https://")}},
        {"http prefix alone", "http://", {T("http://")}},
        {"prefix and a bracket", "http://)", {T("http://)")}},
        {"eight bytes are enough", "http://a", {L("http://a")}},
        {"prefix and a mark", "https://.", {T("https://.")}},
        {"case matters", "HTTPS://a", {T("HTTPS://a")}},
        {"the earlier prefix wins", "http://a https://b", {L("http://a"), T(" "), L("https://b")}},
        {"two in a row", "https://a,https://b", {L("https://a,https://b")}},
        {"inside a word", "xhttps://a", {T("x"), L("https://a")}},
        {"non-ASCII path", "https://z\u00fcrich.ch/\u00e4 ok", {L("https://z\u00fcrich.ch/\u00e4"), T(" ok")}},
        {"other schemes are text", "ftp://a mailto:x@y", {T("ftp://a mailto:x@y")}},
        {"mention after a link", "https://a @Ann", {L("https://a"), T(" "), M("Ann")}},
        {"no mention inside a link", "https://a/@Ann", {L("https://a/@Ann")}},
        {"empty", "", {}},
    });
}

TEST(Grammar, Mentions) {
    check({
        {"longest name first", "@Ann Lee hi", {M("Ann Lee"), T(" hi")}},
        {"followed by a letter", "@Annie", {T("@Annie")}},
        {"followed by an underscore", "@Ann_x", {T("@Ann_x")}},
        {"followed by a digit", "@Ann2", {T("@Ann2")}},
        {"followed by a non-Latin letter", "@Ann\u00e9 @Ann\u4e2d", {T("@Ann\u00e9 @Ann\u4e2d")}},
        {"followed by punctuation", "@Ann!", {M("Ann"), T("!")}},
        {"at the end", "hi @Ann", {T("hi "), M("Ann")}},
        {"the shorter name when the longer does not fit", "@Ann Leeds", {M("Ann"), T(" Leeds")}},
        {"no name follows", "a @ b @x", {T("a @ b @x")}},
        {"case matters", "@ann", {T("@ann")}},
        {"two in a row", "@Ann@Bo", {M("Ann"), M("Bo", true)}},
        {"an @ before a mention stays text", "@@Ann", {T("@"), M("Ann")}},
        {"e-mail address", "ann@Bo.com", {T("ann"), M("Bo", true), T(".com")}},
    });
}

// The signed-in name is compared whole and with case: "ann" does not mark "@Ann", and "Ann" does
// not mark "@Ann Lee", although the text begins with it.
TEST(Grammar, MentionOfTheSignedInUser) {
    EXPECT_EQ(segments("@Ann", k_names, "Ann"), std::vector<Seg>{M("Ann", true)});
    EXPECT_EQ(segments("@Ann", k_names, "ann"), std::vector<Seg>{M("Ann", false)});
    EXPECT_EQ(segments("@Ann Lee", k_names, "Ann"), std::vector<Seg>{M("Ann Lee", false)});
    // Empty names never match a lone "@".
    EXPECT_EQ(segments("@ x", {"", "x"}, ""), std::vector<Seg>{T("@ x")});
}

// A key is the code points in lower-case hex joined by "-", without U+FE0F and skin tones but with
// the joiner 200d. So 1, U+FE0F, U+20E3 becomes "31-20e3". The segment's text keeps the dropped
// code points, or the joined message would differ from the input. A family of four yields a key
// for its first three people, then the joiner as text, then the fourth alone.
TEST(Grammar, EmojiRuns) {
    check({
        {"single", "ok \U0001F44D", {T("ok "), E("\U0001F44D", "1f44d")}},
        {"keycap with selector", "1\uFE0F\u20E3", {E("1\uFE0F\u20E3", "31-20e3")}},
        {"keycap without selector", "#\u20E3", {E("#\u20E3", "23-20e3")}},
        {"lone digit", "1", {T("1")}},
        {"digit and selector without keycap", "1\uFE0F", {T("1\uFE0F")}},
        {"skin tone kept in the text, dropped from the key", "\U0001F44D\U0001F3FD", {E("\U0001F44D\U0001F3FD", "1f44d")}},
        {"ZWJ sequence", "\U0001F468\u200D\U0001F4BB", {E("\U0001F468\u200D\U0001F4BB", "1f468-200d-1f4bb")}},
        {"ZWJ with selectors", "\U0001F3F3\uFE0F\u200D\U0001F308", {E("\U0001F3F3\uFE0F\u200D\U0001F308", "1f3f3-200d-1f308")}},
        {"ZWJ with a skin tone", "\U0001F468\U0001F3FD\u200D\U0001F4BB", {E("\U0001F468\U0001F3FD\u200D\U0001F4BB", "1f468-200d-1f4bb")}},
        {"trailing joiner left out", "\U0001F468\u200D", {E("\U0001F468", "1f468"), T("\u200D")}},
        {"face then a Chinese character", "\U0001F600\u4E2D", {E("\U0001F600", "1f600"), T("\u4E2D")}},
        {"family of four split", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466",
         {E("\U0001F468\u200D\U0001F469\u200D\U0001F467", "1f468-200d-1f469-200d-1f467"), T("\u200D"),
          E("\U0001F466", "1f466")}},
        {"flag pair is text", "\U0001F1E9\U0001F1EA", {T("\U0001F1E9\U0001F1EA")}},
        {"symbols below U+2000", "\u00A9 \u00AE \u2122", {E("\u00A9", "a9"), T(" "), E("\u00AE", "ae"), T(" "), E("\u2122", "2122")}},
        {"heart with selector", "\u2764\uFE0F", {E("\u2764\uFE0F", "2764")}},
        {"lone selector", "\uFE0F", {T("\uFE0F")}},
        {"lone skin tone", "\U0001F3FB", {T("\U0001F3FB")}},
        {"adjacent emoji", "\U0001F525\U0001F389", {E("\U0001F525", "1f525"), E("\U0001F389", "1f389")}},
        {"mixed scripts", "\u041F\u0440\u0438\u0432\u0435\u0442 \u3053\u3093\u306B\u3061\u306F\U0001F600 \u0645\u0631\u062D\u0628\u0627",
         {T("\u041F\u0440\u0438\u0432\u0435\u0442 \u3053\u3093\u306B\u3061\u306F"), E("\U0001F600", "1f600"),
          T(" \u0645\u0631\u062D\u0628\u0627")}},
        {"emoji beside a mention and a link", "\U0001F44D@Ann https://a \U0001F44D",
         {E("\U0001F44D", "1f44d"), M("Ann"), T(" "), L("https://a"), T(" "), E("\U0001F44D", "1f44d")}},
    });
}

TEST(Grammar, MalformedBytesPassThrough) {
    // Stray and cut-off sequences stand before and after a whole emoji, so the reader has to find
    // its way back to a character start and also cope with input that ends inside a character.
    const std::string bad = "a\xff\xc3 \xe2\x80 \U0001F44D\xf0\x9f";
    const auto segs = segments(bad, k_names, "");
    EXPECT_EQ(joined(segs), bad);
    // Text, emoji, text: the bad bytes join the text around them and do not form segments of their
    // own. The ASSERT also guards the index below.
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[1], E("\U0001F44D", "1f44d"));
}

// The emoji pass alone, without links or names: what segments would split off as a link stays in
// one text segment with its surroundings.
TEST(Grammar, EmojifyFindsNoLinksOrMentions) {
    std::vector<Seg> out;
    emojify("@Ann https://a \u2764", out);
    EXPECT_EQ(out, (std::vector<Seg>{T("@Ann https://a "), E("\u2764", "2764")}));
}

// A key exists just when the whole input is one emoji, so two thumbs up give nullopt, as do a
// letter, a lone skin tone and empty input. The explicit view types choose between the overloads
// for code points and for UTF-8.
TEST(Grammar, EmojiKeys) {
    EXPECT_EQ(emoji_key(std::u32string_view(U"\U0001F44D")), "1f44d");
    EXPECT_EQ(emoji_key(std::string_view("3\uFE0F\u20E3")), "33-20e3");
    EXPECT_EQ(emoji_key(std::string_view("\U0001F44D\U0001F3FF")), "1f44d");
    EXPECT_EQ(emoji_key(std::string_view("\U0001F3FF")), std::nullopt);
    EXPECT_EQ(emoji_key(std::string_view("a")), std::nullopt);
    EXPECT_EQ(emoji_key(std::string_view("")), std::nullopt);
    EXPECT_EQ(emoji_key(std::string_view("\U0001F44D\U0001F44D")), std::nullopt);
    EXPECT_EQ(emoji_path("1f44d"), "/emoji/1f44d.webp");
}

}  // namespace
}  // namespace tarnwick::rich
