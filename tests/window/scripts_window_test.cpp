// People and rooms named in Hebrew, Arabic and Japanese and with emoji, and
// messages in the same scripts, in a real client against the local service:
// the dashboard's lists, the room header, bubbles, an avatar's initials, the
// composer while typing, the profile card and a notice. Each place is held
// against the characters drawn straight from the font that has them (or,
// for an emoji, the colour font's picture), so a "?" or a box fails.
// Screenshots scripts-<screen>-<palette>-<width>.png in every palette,
// wide and narrow.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>

#include "support/glyph_reference.hpp"
#include "support/rig.hpp"
#include "support/screenshot.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

const std::string k_noto = "/usr/share/fonts/truetype/noto/";
const std::string k_hebrew = k_noto + "NotoSansHebrew-Regular.ttf";
const std::string k_arabic = k_noto + "NotoSansArabic-Regular.ttf";
const std::string k_devanagari = k_noto + "NotoSansDevanagari-Regular.ttf";
const std::string k_cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const std::string k_dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const char* const k_palettes[] = {"midnight", "light", "graphite", "paper"};

// Names and texts, and how each reads on screen (left to right; Arabic in
// its joined forms).
const std::string k_sara = "\u05e9\u05e8\u05d4 \u05db\u05d4\u05df";  // Sara Cohen
const std::u32string k_sara_seen = U"\u05df\u05d4\u05db \u05d4\u05e8\u05e9";
const std::string k_maryam = "\u0645\u0631\u064a\u0645";  // Maryam
const std::string k_hanako = "\u5c71\u7530\u82b1\u5b50";
const std::string k_party_bot = "\U0001F389 Party Bot";
const std::string k_party = "\U0001F389 Party";
const std::string k_shalom = "\u05e9\u05dc\u05d5\u05dd";
const std::u32string k_shalom_seen = U"\u05dd\u05d5\u05dc\u05e9";
const std::string k_marhaba = "\u0645\u0631\u062d\u0628\u0627";
const std::u32string k_marhaba_seen = U"\ufe8e\ufe92\ufea3\ufeae\ufee3";
const std::string k_nihongo = "\u65e5\u672c\u8a9e";
// Drawn character by character from the Devanagari face: the virama shows
// and no conjunct is formed, but no letter is a "?".
const std::string k_namaste = "\u0928\u092e\u0938\u094d\u0924\u0947";
const std::string k_hebrew_line = "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd";
const std::u32string k_hebrew_line_seen = U"\u05dd\u05dc\u05d5\u05e2 \u05dd\u05d5\u05dc\u05e9";
const std::string k_arabic_line = "\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645";
const std::u32string k_arabic_line_seen = U"\ufee2\ufedc\ufe91 \ufe8e\ufe92\ufea3\ufeae\ufee3";
const std::string k_japanese_line = "\u65e5\u672c\u8a9e\u3067\u3059";

std::string seed() {
    return fmt::format(R"({{
      "accounts": [
        {{"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"}},
        {{"id": 2, "name": "{}", "username": "sara", "password": "secret-sara"}},
        {{"id": 3, "name": "{}", "username": "maryam", "password": "secret-maryam"}},
        {{"id": 4, "name": "{}", "username": "hanako", "password": "secret-hanako"}},
        {{"id": 5, "name": "{}", "username": "party", "password": "secret-party"}}
      ],
      "rooms": [
        {{"id": 1, "name": "{}", "owner": "ada", "members": ["sara", "maryam", "hanako", "party"]}},
        {{"id": 2, "name": "{}", "owner": "ada", "members": ["sara"]}},
        {{"id": 3, "name": "{}", "owner": "ada", "members": ["maryam"]}},
        {{"id": 4, "name": "{}", "owner": "ada", "members": ["hanako"]}},
        {{"id": 5, "name": "{}", "owner": "ada", "members": ["hanako"]}}
      ],
      "messages": [
        {{"room": 1, "from": "sara", "id": "m-he", "ts": "2026-12-20T09:00:00Z", "text": "{}"}},
        {{"room": 1, "from": "maryam", "id": "m-ar", "ts": "2026-12-20T09:01:00Z", "text": "{}"}},
        {{"room": 1, "from": "hanako", "id": "m-ja", "ts": "2026-12-20T09:02:00Z", "text": "{}"}},
        {{"room": 1, "from": "party", "id": "m-party", "ts": "2026-12-20T09:03:00Z", "text": "Hi all"}}
      ],
      "private_messages": [
        {{"from": "hanako", "to": "ada", "ts": "2026-12-20T09:04:00Z", "text": "{}"}}
      ],
      "contacts": [
        {{"from": "ada", "to": "sara", "status": "accepted"}},
        {{"from": "ada", "to": "hanako", "status": "accepted"}}
      ]
    }})",
                       k_sara, k_maryam, k_hanako, k_party_bot, k_party, k_shalom, k_marhaba, k_nihongo, k_namaste,
                       k_hebrew_line, k_arabic_line, k_japanese_line, k_japanese_line);
}

struct Shot {
    std::string name;
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
};

Shot shoot(test::RigClient& c, const std::string& name) {
    Shot s;
    s.name = name;
    EXPECT_TRUE(c.shot(name)) << name;
    s.rgba = test::read_rgba(test::screenshot_dir() + "/" + name + ".png", s.width, s.height);
    EXPECT_FALSE(s.rgba.empty()) << name << " was not written";
    return s;
}

// The first drawn widget whose label is exactly `label` and passes `keep`.
std::optional<test::RigWidget> find(test::RigClient& c, const std::string& label,
                                    const std::function<bool(const test::RigWidget&)>& keep = {},
                                    std::chrono::milliseconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        for (const auto& w : c.log())
            if (w.label == label && w.x1 - w.x0 > 2 && (!keep || keep(w))) return w;
        c.wait("~never~", 50ms);
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
}

// The widget's area of the picture looks like `seen` drawn from `font`, and
// not like as many question marks or missing-glyph boxes.
void looks_like(const Shot& s, const test::RigWidget& w, const std::string& font, const std::u32string& seen,
                const std::string& what, float inset = 0) {
    const test::Ink ink = test::screen_ink(s.rgba, s.width, static_cast<int>(w.x0 + inset),
                                           static_cast<int>(w.y0 + inset), static_cast<int>(w.x1 - inset),
                                           static_cast<int>(w.y1 - inset));
    const test::Ink want = test::reference_ink(font, 0, seen, 40);
    ASSERT_GT(want.count(), 50) << what << ": no reference from " << font;
    std::u32string marks, boxes;
    for (char32_t ch : seen) {
        marks.push_back(ch == U' ' ? U' ' : U'?');
        boxes.push_back(ch == U' ' ? U' ' : U'\u25a1');
    }
    const double like = test::likeness(ink, want);
    EXPECT_GT(like, 0.4) << s.name << ": " << what << " does not look like its letters";
    EXPECT_GT(like, test::likeness(ink, test::reference_ink(k_dejavu, 0, marks, 40)) + 0.1)
        << s.name << ": " << what << " looks like question marks";
    EXPECT_GT(like, test::likeness(ink, test::reference_ink(k_dejavu, 0, boxes, 40)) + 0.1)
        << s.name << ": " << what << " looks like missing-glyph boxes";
}

// The widget's area holds the emoji in its own colours: enough strongly
// coloured pixels that are not the area's ground (its most common colour: a
// filled avatar or a tinted row is coloured too), and, where the emoji is
// all the colour there is, near the colour font's own picture of it.
void shows_emoji(const Shot& s, const test::RigWidget& w, char32_t emoji, const std::string& what,
                 bool own_colours = true) {
    const int x0 = std::max(static_cast<int>(w.x0), 0), y0 = std::max(static_cast<int>(w.y0), 0);
    const int x1 = std::min(static_cast<int>(w.x1), s.width), y1 = std::min(static_cast<int>(w.y1), s.height);
    std::map<int, int> counts;
    auto at = [&](int x, int y) { return &s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4]; };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = at(x, y);
            ++counts[(p[0] / 16) << 8 | (p[1] / 16) << 4 | (p[2] / 16)];
        }
    int mode = 0, best = -1;
    for (const auto& [k, n] : counts)
        if (n > best) mode = k, best = n;
    const test::Colour ground{((mode >> 8) & 15) * 16 + 8.0, ((mode >> 4) & 15) * 16 + 8.0, (mode & 15) * 16 + 8.0, 1};
    test::Colour apart;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = at(x, y);
            const test::Colour one{static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]), 1};
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            // On an avatar: softer colours count, so long as they are not its fill.
            if (hi - lo < (own_colours ? 90 : 40) || test::colour_distance(one, ground) < (own_colours ? 80 : 60)) continue;
            apart.r += p[0], apart.g += p[1], apart.b += p[2];
            ++apart.count;
        }
    // On an avatar the emoji is small and its ground as bright: a few pixels
    // of its own colours are enough; a "?" in the initials' colour has none.
    EXPECT_GT(apart.count, own_colours ? 12 : 3) << s.name << ": " << what << " shows no emoji in colour";
    if (own_colours && apart.count > 0) {
        apart.r /= apart.count, apart.g /= apart.count, apart.b /= apart.count;
        EXPECT_LT(test::colour_distance(apart, test::emoji_reference_colour(emoji)), 80)
            << s.name << ": " << what << " is not in the emoji's colours";
    }
}

// The picture with an avatar's disc cut clear of its rim and of what is
// around it: the rest of the face's square is painted in the disc's fill
// (its most common colour), which is returned too.
Shot disc_only(const Shot& s, const test::RigWidget& face, test::Colour& fill) {
    Shot out = s;
    const float cx = (face.x0 + face.x1) / 2, cy = (face.y0 + face.y1) / 2, r = (face.x1 - face.x0) * 0.4f;
    const int x0 = std::max(static_cast<int>(face.x0), 0), y0 = std::max(static_cast<int>(face.y0), 0);
    const int x1 = std::min(static_cast<int>(face.x1) + 1, s.width), y1 = std::min(static_cast<int>(face.y1) + 1, s.height);
    auto at = [&](int x, int y) { return &out.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4]; };
    auto inside = [&](int x, int y) { return std::hypot(x + 0.5f - cx, y + 0.5f - cy) < r; };
    auto bin = [](const unsigned char* p) { return (p[0] / 16) << 8 | (p[1] / 16) << 4 | (p[2] / 16); };
    std::map<int, int> counts;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (inside(x, y)) ++counts[bin(at(x, y))];
    fill = {};
    if (counts.empty()) return out;
    const int mode = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (inside(x, y) && bin(at(x, y)) == mode) {
                const unsigned char* p = at(x, y);
                fill.r += p[0], fill.g += p[1], fill.b += p[2];
                ++fill.count;
            }
    fill.r /= fill.count, fill.g /= fill.count, fill.b /= fill.count;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!inside(x, y)) {
                unsigned char* p = at(x, y);
                p[0] = static_cast<unsigned char>(fill.r), p[1] = static_cast<unsigned char>(fill.g);
                p[2] = static_cast<unsigned char>(fill.b);
            }
    out.name = s.name;
    return out;
}

// An avatar whose initials begin with an emoji: on its disc, the pixels that
// are neither the fill nor a blend of the fill with the initials' ink (white
// or the dark ink) are the emoji's own; there must be enough of them, and
// their mean colour near the colour font's own picture of the character. A
// "?" or a box in the initials' ink leaves none.
void avatar_shows_emoji(const Shot& shot, const test::RigWidget& face, char32_t emoji, const std::string& what) {
    test::Colour fill;
    const Shot s = disc_only(shot, face, fill);
    ASSERT_GT(fill.count, 0) << what << " is off the picture";
    auto off_blend = [&](const test::Colour& c, const test::Colour& ink) {
        double best = 1e9;
        for (int k = 0; k <= 32; ++k) {
            const double t = k / 32.0;
            const test::Colour m{fill.r + (ink.r - fill.r) * t, fill.g + (ink.g - fill.g) * t, fill.b + (ink.b - fill.b) * t, 1};
            best = std::min(best, test::colour_distance(c, m));
        }
        return best;
    };
    const test::Colour white{255, 255, 255, 1}, dark{0x15, 0x13, 0x2e, 1};
    test::Colour own;
    for (int y = std::max(static_cast<int>(face.y0), 0); y < std::min(static_cast<int>(face.y1), s.height); ++y)
        for (int x = std::max(static_cast<int>(face.x0), 0); x < std::min(static_cast<int>(face.x1), s.width); ++x) {
            const unsigned char* p = &s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4];
            const test::Colour c{static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]), 1};
            const double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
            if (hi - lo < 60 || off_blend(c, white) < 50 || off_blend(c, dark) < 50) continue;
            own.r += c.r, own.g += c.g, own.b += c.b;
            ++own.count;
        }
    EXPECT_GT(own.count, 8) << s.name << ": " << what << " shows no emoji in colour";
    if (own.count > 0) {
        own.r /= own.count, own.g /= own.count, own.b /= own.count;
        EXPECT_LT(test::colour_distance(own, test::emoji_reference_colour(emoji)), 80)
            << s.name << ": " << what << " is not in the emoji's colours (" << own.count << " pixels)";
    }
}

// A list row is logged whole (its picture, name, preview and time): its name
// line is the area right of the picture, short of the time, above the row's
// middle when a preview line is under it (a conversation), else around it
// (a room).
test::RigWidget name_line(const test::RigWidget& row, bool with_preview) {
    if (row.role != "button" || row.y1 - row.y0 < 40) return row;
    const float avatar = row.y1 - row.y0 - 16, cy = (row.y0 + row.y1) / 2;
    test::RigWidget w = row;
    w.x0 = row.x0 + 8 + avatar + 11;
    w.x1 = row.x1 - 60;
    w.y0 = with_preview ? cy - 19 : cy - 12;
    w.y1 = with_preview ? cy : cy + 12;
    return w;
}

TEST(ScriptsWindow, EveryScriptAndEmojiWhereverTextIsShown) {
    test::RigWorld world(seed());
    ASSERT_TRUE(world.error.empty()) << world.error;
    auto ada = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(ada);
    for (const char* size : {"wide", "narrow"}) {
        const bool wide = std::string(size) == "wide";
        ASSERT_TRUE(ada->size(wide ? 1180 : 560, 780));
        // Wide, every list is shown; narrow, one tab of them: what is drawn is checked.
        if (wide) ASSERT_TRUE(ada->wait(k_party)) << "the rooms list shows no " << k_party;
        else ASSERT_TRUE(ada->wait(k_hanako)) << "the conversations show no " << k_hanako;
        const auto limit = wide ? std::chrono::milliseconds(10s) : std::chrono::milliseconds(1s);
        for (const char* palette : k_palettes) {
            ASSERT_TRUE(ada->theme(palette));
            const Shot s = shoot(*ada, fmt::format("scripts-dashboard-{}-{}", palette, size));
            auto row = [&](const std::string& name) {
                auto w = find(*ada, name, {}, limit);
                if (!w && wide) ADD_FAILURE() << "no row " << name;
                return w;
            };
            if (auto w = row(k_party)) shows_emoji(s, name_line(*w, false), 0x1F389, "the room " + k_party);
            if (auto w = row(k_shalom)) looks_like(s, name_line(*w, false), k_hebrew, k_shalom_seen, "the room " + k_shalom);
            if (auto w = row(k_marhaba))
                looks_like(s, name_line(*w, false), k_arabic, k_marhaba_seen, "the room " + k_marhaba);
            if (auto w = row(k_nihongo))
                looks_like(s, name_line(*w, false), k_cjk, U"\u65e5\u672c\u8a9e", "the room " + k_nihongo);
            if (auto w = row(k_namaste))
                looks_like(s, name_line(*w, false), k_devanagari, U"\u0928\u092e\u0938\u094d\u0924\u0947",
                           "the room " + k_namaste);
            if (auto w = row(k_hanako))
                looks_like(s, name_line(*w, true), k_cjk, U"\u5c71\u7530\u82b1\u5b50", "the conversation with " + k_hanako);
        }
    }

    ASSERT_TRUE(ada->size(1180, 780));
    ASSERT_TRUE(ada->open_room(1));
    ASSERT_TRUE(ada->wait(k_hebrew_line, 15s));
    ASSERT_TRUE(ada->click_id("composer-field"));
    ASSERT_TRUE(ada->type("Hi Brook \U0001F929"));
    for (const char* size : {"wide", "narrow"}) {
        const bool wide = std::string(size) == "wide";
        ASSERT_TRUE(ada->size(wide ? 1180 : 560, 780));
        ASSERT_TRUE(ada->wait(k_japanese_line, 15s));
        for (const char* palette : k_palettes) {
            ASSERT_TRUE(ada->theme(palette));
            const Shot s = shoot(*ada, fmt::format("scripts-room-{}-{}", palette, size));
            auto bubble = [&](const std::string& text) {
                return find(*ada, text, [](const test::RigWidget& w) { return w.role == "label" && w.y1 - w.y0 > 24; });
            };
            if (auto w = bubble(k_hebrew_line)) looks_like(s, *w, k_hebrew, k_hebrew_line_seen, "a bubble in Hebrew", 8);
            else ADD_FAILURE() << "no bubble " << k_hebrew_line;
            if (auto w = bubble(k_arabic_line)) looks_like(s, *w, k_arabic, k_arabic_line_seen, "a bubble in Arabic", 8);
            else ADD_FAILURE() << "no bubble " << k_arabic_line;
            if (auto w = bubble(k_japanese_line))
                looks_like(s, *w, k_cjk, U"\u65e5\u672c\u8a9e\u3067\u3059", "a bubble in Japanese", 8);
            else ADD_FAILURE() << "no bubble " << k_japanese_line;
            if (auto w = find(*ada, k_sara)) looks_like(s, *w, k_hebrew, k_sara_seen, "the sender " + k_sara);
            // The room's title in the header.
            if (auto w = find(*ada, k_party, [](const test::RigWidget& w) { return w.y0 < 90; }))
                shows_emoji(s, *w, 0x1F389, "the room header");
            else ADD_FAILURE() << "no header " << k_party;
            // The senders' avatars beside their messages: an emoji and a letter, and two Hebrew letters read right to left.
            auto face = [&](const std::string& name) {
                return find(*ada, name, [](const test::RigWidget& w) {
                    return w.role == "button" && w.x1 - w.x0 < 60 && std::abs((w.x1 - w.x0) - (w.y1 - w.y0)) < 2;
                });
            };
            if (auto w = face(k_party_bot)) avatar_shows_emoji(s, *w, 0x1F389, "the avatar of " + k_party_bot);
            else ADD_FAILURE() << "no avatar for " << k_party_bot;
            if (auto w = face(k_sara)) {
                test::Colour fill;
                looks_like(disc_only(s, *w, fill), *w, k_hebrew, U"\u05db\u05e9", "the avatar of " + k_sara);
            } else {
                ADD_FAILURE() << "no avatar for " << k_sara;
            }
            if (auto w = ada->widget_id("composer-field")) {
                EXPECT_EQ(w->value, "Hi Brook \U0001F929");
                // The typed text, clear of the focus ring.
                test::RigWidget text = *w;
                text.x0 += 4, text.y0 += 4, text.y1 -= 4;
                text.x1 = std::min(text.x1, text.x0 + 150);
                shows_emoji(s, text, 0x1F929, "the composer while typing");
            } else {
                ADD_FAILURE() << "no composer";
            }
        }
    }

    // The caret steps over the emoji as one character: one Backspace takes it whole.
    ASSERT_TRUE(ada->click_id("composer-field"));  // right of the text: the caret at its end
    ASSERT_TRUE(ada->press("Backspace"));
    if (auto w = ada->widget_id("composer-field")) {
        EXPECT_EQ(w->value, "Hi Brook ");
    }

    // A person's card, from the name over their message.
    ASSERT_TRUE(ada->size(1180, 780));
    auto name = find(*ada, k_sara);
    ASSERT_TRUE(name);
    ASSERT_TRUE(ada->click_at(*name));
    // The card's own name line: a second label with the name.
    const auto until = std::chrono::steady_clock::now() + 10s;
    int names = 0;
    while (names < 2 && std::chrono::steady_clock::now() < until) {
        names = 0;
        for (const auto& w : ada->log()) names += w.label == k_sara && w.x1 - w.x0 > 2;
        if (names < 2) ada->wait("~never~", 50ms);
    }
    ASSERT_GE(names, 2) << "no profile card opened";
    for (const char* palette : k_palettes) {
        ASSERT_TRUE(ada->theme(palette));
        const Shot s = shoot(*ada, fmt::format("scripts-card-{}-wide", palette));
        // The card's own name line is the one drawn last.
        std::optional<test::RigWidget> last;
        for (const auto& w : ada->log())
            if (w.label == k_sara && w.x1 - w.x0 > 2) last = w;
        ASSERT_TRUE(last) << "the card shows no name";
        looks_like(s, *last, k_hebrew, k_sara_seen, "the profile card's name");
    }
    ASSERT_TRUE(ada->press("Escape"));

    // A notice naming someone.
    world.service->push_user(
        "db-1", fmt::format(R"({{"type":"ContactRequest","from":{{"id":5,"name":"{}","username":"party"}}}})", k_party_bot));
    const std::string notice = k_party_bot + " (@party) wants to add you as a contact.";
    ASSERT_TRUE(ada->wait(notice, 15s));
    for (const char* palette : {"midnight", "light"}) {
        ASSERT_TRUE(ada->theme(palette));
        const Shot s = shoot(*ada, fmt::format("scripts-notice-{}-wide", palette));
        if (auto w = find(*ada, notice)) shows_emoji(s, *w, 0x1F389, "the notice");
        else ADD_FAILURE() << "the notice went before its picture";
    }
}

}  // namespace
}  // namespace tarnwick
