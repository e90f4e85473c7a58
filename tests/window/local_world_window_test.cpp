// The client against the local service as a person trying it meets it, in
// real windows under Xvfb: emoji are pictures in colour wherever they are
// the content (an emoji-only message, a reaction chip, the picker's first
// row), checked on the screenshot's pixels; a private conversation's history
// is read again after a restart; a file just under the 10 MiB limit goes and
// arrives; a file the service refuses stays in the tray with the refusal.
// Screenshots (local-world-<what>-<palette>) of the conversation with emoji,
// the picker in light and midnight; of the refused file in the four palettes,
// wide and narrow.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "emoji_catalogue.hpp"
#include "support/rig.hpp"
#include "support/screenshot.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string k_party = "\xF0\x9F\x8E\x89";   // the emoji-only message
const std::string k_thumbs = "\xF0\x9F\x91\x8D";  // the reaction, given by cyrus

// General with an emoji-only line that cyrus reacted to, and sixty lines
// each way between ada and brook.
std::string seed() {
    std::string pms;
    for (int i = 0; i < 120; ++i)
        pms += fmt::format(R"({}{{"from": "{}", "to": "{}", "id": "p-{}", "ts": "2026-12-20T{:02}:{:02}:00Z",
                               "text": "Private line {}"}})",
                           i ? "," : "", i % 2 ? "brook" : "ada", i % 2 ? "ada" : "brook", i, 8 + i / 60, i % 60, i);
    return R"({
      "accounts": [
        {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
        {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"},
        {"id": 3, "name": "Cyrus Vance", "username": "cyrus", "password": "secret-cyrus"}
      ],
      "rooms": [{"id": 1, "name": "General", "owner": "ada", "members": ["brook", "cyrus"]}],
      "messages": [
        {"room": 1, "from": "brook", "id": "m-hello", "ts": "2026-12-20T09:00:00Z", "text": "Hello there"},
        {"room": 1, "from": "brook", "id": "m-party", "ts": "2026-12-20T09:01:00Z", "text": ")" +
           k_party + R"(", "reactions": [{"emoji": ")" + k_thumbs + R"(", "by": ["cyrus"]}]},
        {"room": 1, "from": "cyrus", "id": "m-last", "ts": "2026-12-20T09:02:00Z", "text": "Back to work"}
      ],
      "contacts": [{"from": "ada", "to": "brook", "status": "accepted"}],
      "private_messages": [)" +
           pms + R"(]
    })";
}

// Polls the client's frames until `f` holds or the time is up.
bool until(test::RigClient& c, const std::function<bool()>& f, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        if (f()) return true;
        c.wait("~never~", 100ms);
    } while (std::chrono::steady_clock::now() < end);
    return f();
}
// The coloured pixels of a widget's box on the last probe screenshot.
int colour_in(const test::RigWidget& w) {
    return test::colourful_pixels(test::screenshot_dir() + "/local-world-probe.png", static_cast<int>(w.x0),
                                  static_cast<int>(w.y0), static_cast<int>(w.x1), static_cast<int>(w.y1));
}
std::optional<test::RigWidget> find(test::RigClient& c, const std::string& role, const std::string& label) {
    for (const auto& w : c.log())
        if (w.role == role && w.label == label) return w;
    return std::nullopt;
}
void shots(test::RigClient& c, const std::string& what) {
    for (const char* palette : {"light", "midnight"}) {
        ASSERT_TRUE(c.theme(palette));
        ASSERT_TRUE(c.shot(fmt::format("local-world-{}-{}", what, palette)));
    }
}

class LocalWorldWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }

    std::unique_ptr<test::RigClient> in_general(const std::string& name) {
        auto c = world.signed_in(name, name, "secret-" + name);
        EXPECT_TRUE(c && c->open_room(1));
        EXPECT_TRUE(c->wait("Back to work", 15s));
        return c;
    }
    fs::path file_of(const std::string& name, std::size_t bytes) {
        fs::path p = world.dir.path / name;
        std::ofstream out(p, std::ios::binary);
        std::string chunk(1 << 16, '\0');
        for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 131 + 7) & 0xff);
        for (std::size_t left = bytes; left > 0;) {
            const std::size_t n = std::min(left, chunk.size());
            out.write(chunk.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
        return p;
    }
    test::RigWorld world{seed()};
};

TEST_F(LocalWorldWindow, EmojiAreDrawnInColourInAMessageAChipAndThePickersFirstRow) {
    auto ada = in_general("ada");
    // The emoji-only message (its bubble is the picture alone) and cyrus's
    // reaction chip, found again on each try: the list settles as it loads.
    int in_bubble = -1, in_chip = -1;
    EXPECT_TRUE(until(*ada, [&] {
        auto bubble = find(*ada, "label", k_party);
        auto chip = find(*ada, "button", k_thumbs);
        // The task list's card stands last, so the emoji lines may sit just above the view.
        if (!bubble || !chip || bubble->y0 < 60 || chip->y1 > 700) {
            ada->wheel(!bubble || bubble->y0 < 60 ? 1 : -1, "@720,400");  // over the message list
            return false;
        }
        if (!ada->shot("local-world-probe")) return false;
        in_bubble = colour_in(*bubble);
        in_chip = colour_in(*chip);
        return in_bubble > 300 && in_chip > 40;
    })) << "coloured pixels: message " << in_bubble << ", reaction chip " << in_chip;
    shots(*ada, "conversation");

    // The picker: the catalogue's emoji in its order, eight to a row, each in
    // colour; the first six rows fill its first screen.
    ASSERT_TRUE(ada->theme("light"));
    ASSERT_TRUE(ada->click("Emoji"));
    const auto rows = local_service::emoji_rows();
    ASSERT_GE(rows.size(), 48u);
    std::vector<int> colour(48, -1);
    std::optional<test::RigWidget> first, eighth;
    EXPECT_TRUE(until(*ada, [&] {
        std::vector<std::optional<test::RigWidget>> cells;
        for (std::size_t k = 0; k < 48; ++k) cells.push_back(find(*ada, "button", rows[k].chars));
        first = cells[0];
        eighth = cells[7];
        if (!ada->shot("local-world-probe")) return false;
        bool all = true;
        for (std::size_t k = 0; k < 48; ++k) {
            colour[k] = cells[k] ? colour_in(*cells[k]) : -1;
            // A missing picture leaves the cell blank or grey (0); the
            // dotted line face is mostly outline, the others far above.
            all &= colour[k] > (k < 8 ? 150 : 15);
        }
        return all;
    })) << fmt::format("coloured pixels per cell: {}", fmt::join(colour, " "));
    ASSERT_TRUE(first && eighth);
    EXPECT_NEAR(eighth->y0, first->y0, 1) << "the first eight stand in one row";
    shots(*ada, "picker");
    // Every picture came from the service's pictures, asked for without a session.
    EXPECT_TRUE(world.service->wait_request("GET", "/emoji/1f600.webp", 5s));
}

TEST_F(LocalWorldWindow, AfterARestartAdaReadsHerConversationWithBrookAgain) {
    {
        auto ada = world.signed_in("ada", "ada", "secret-ada");
        ASSERT_TRUE(ada);
        ASSERT_TRUE(ada->open_pm("db-2"));
        ASSERT_TRUE(ada->wait("Private line 119", 15s));
        ASSERT_EQ(ada->quit(), 0);
    }
    world.service->clear_log();
    auto ada = world.client("ada");
    ASSERT_TRUE(ada->wait_screen("home", 20s)) << "the session was not resumed";
    ASSERT_TRUE(ada->wait("Brook Mendel", 15s)) << "the conversation is not listed";
    ASSERT_TRUE(ada->open_pm("db-2"));
    ASSERT_TRUE(world.service->wait_frame(
        [](const local_service::ClientFrame& f) {
            auto j = nlohmann::json::parse(f.text, nullptr, false);
            return j.is_object() && j.value("type", "") == "GetPrivateHistory" && j.value("peer_id", "") == "db-2";
        },
        10s));
    EXPECT_TRUE(ada->wait("Private line 119", 15s));
    EXPECT_TRUE(ada->wait("Private line 118", 5s));
    ASSERT_TRUE(ada->shot("local-world-pm-after-restart"));
}

TEST_F(LocalWorldWindow, AFileOfNineAndAHalfMegabytesIsSentAndArrives) {
    auto ada = in_general("ada");
    auto brook = in_general("brook");
    const std::size_t size = 9'500'000;
    ASSERT_TRUE(ada->ok("pick-file " + file_of("survey.bin", size).string()));
    ASSERT_TRUE(ada->click("Attach a file"));
    ASSERT_TRUE(ada->wait("1 file(s) attached \xE2\x80\x94 not sent yet", 10s));
    ASSERT_TRUE(ada->click("Send"));
    ASSERT_TRUE(ada->wait_gone("1 file(s) attached \xE2\x80\x94 not sent yet", 10s));
    EXPECT_TRUE(brook->wait("survey.bin", 30s)) << "the file never reached the other side";
    EXPECT_TRUE(ada->wait("survey.bin", 10s));
    world.service->with_model([&](local_service::Model& m) {
        ASSERT_EQ(m.files.size(), 1u);
        EXPECT_EQ(m.files[0].bytes.size(), size);
    });
}

TEST_F(LocalWorldWindow, AFileTheServiceRefusesStaysInTheTrayWithTheRefusal) {
    world.service->with_model([](local_service::Model& m) { m.max_upload = 1 << 20; });
    auto ada = in_general("ada");
    ASSERT_TRUE(ada->ok("pick-file " + file_of("big-scan.pdf", 2 << 20).string()));
    ASSERT_TRUE(ada->click("Attach a file"));
    ASSERT_TRUE(ada->wait("1 file(s) attached \xE2\x80\x94 not sent yet", 10s));
    ASSERT_TRUE(ada->click_id("composer-field"));
    ASSERT_TRUE(ada->type("the scan"));
    ASSERT_TRUE(ada->click("Send"));
    ASSERT_TRUE(world.service->wait_request("POST", "/rooms/1/files", 10s));
    // The refusal stands in the tray under the file, beside the notice.
    const auto refusal = ui::kit::id_of(ui::kit::id_of("pending-tray"), "refused", 0);
    ASSERT_TRUE(until(*ada, [&] {
        for (const auto& w : ada->log())
            if (w.id == refusal && w.label == "big-scan.pdf is too large") return true;
        return false;
    }));
    EXPECT_TRUE(ada->widget("1 file(s) attached \xE2\x80\x94 not sent yet")) << "the file left the tray";
    auto field = ada->widget_id("composer-field");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->value, "the scan") << "the text came back with the file";
    // Wide and narrow, in every palette.
    for (const auto& [w, h, width] : {std::tuple{1180, 780, "wide"}, std::tuple{560, 460, "narrow"}}) {
        ASSERT_TRUE(ada->size(w, h));
        ASSERT_TRUE(ada->wait("big-scan.pdf is too large", 10s));
        for (const char* palette : {"light", "midnight", "graphite", "paper"}) {
            ASSERT_TRUE(ada->theme(palette));
            ASSERT_TRUE(ada->shot(fmt::format("local-world-refused-file-{}-{}", width, palette)));
        }
    }
    // Removed, it goes with its refusal.
    ASSERT_TRUE(ada->click("Remove"));
    ASSERT_TRUE(ada->wait_gone("1 file(s) attached \xE2\x80\x94 not sent yet", 10s));
    for (const auto& w : ada->log()) EXPECT_NE(w.id, refusal) << "the refusal outlived its file";
    world.service->with_model([](local_service::Model& m) { EXPECT_TRUE(m.files.empty()); });
}

// The shipped sample world as `scripts/run` starts it: General opens on its
// latest lines, its task list's card last; just above them stand emoji and
// reactions in colour, and further back the harbour picture and the link
// with its preview.
TEST(SampleWorldWindow, AdaMeetsGeneralWithItsEmojiItsPictureAndItsLinkPreview) {
    const std::string folder = std::string(TARNWICK_SOURCE_DIR) + "/tools/local-service/";
    std::ifstream in(folder + "seed.json");
    std::stringstream text;
    text << in.rdbuf();
    // Its files are named from the seed's own folder.
    std::string seed = text.str();
    const std::string relative = R"("path": "sample/)";
    for (auto at = seed.find(relative); at != std::string::npos; at = seed.find(relative, at + 1))
        seed.replace(at, relative.size(), R"("path": ")" + folder + "sample/");
    test::RigWorld world(seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    auto ada = world.signed_in("ada", "ada", "analytical-engine");
    ASSERT_TRUE(ada && ada->open_room(1));
    ASSERT_TRUE(ada->wait("Nice work. Release notes later today?", 15s));
    int in_bubble = -1, in_chip = -1;
    EXPECT_TRUE(until(*ada, [&] {
        auto bubble = find(*ada, "label", k_party);
        auto chip = find(*ada, "button", "\xF0\x9F\x99\x8C");  // the raised hands given to brook's line
        // The task list's card stands last, so the emoji lines may sit just above the view.
        if (!bubble || !chip || bubble->y0 < 60 || chip->y1 > 700) {
            ada->wheel(!bubble || bubble->y0 < 60 ? 1 : -1, "@720,400");  // over the message list
            return false;
        }
        if (!ada->shot("local-world-probe")) return false;
        in_bubble = colour_in(*bubble);
        in_chip = colour_in(*chip);
        return in_bubble > 300 && in_chip > 40;
    })) << "coloured pixels: message " << in_bubble << ", reaction chip " << in_chip;
    shots(*ada, "sample-general");

    // Back through the day to the picture and the link.
    std::optional<test::RigWidget> picture, card;
    int in_picture = -1;
    EXPECT_TRUE(until(
        *ada,
        [&] {
            picture = find(*ada, "button", "evening-harbour.jpg");
            if (!card) card = find(*ada, "link", "Tarnwick 0.9 release notes");
            // Until the picture stands whole in the list, between its header and the composer.
            if (!picture || picture->y0 < 60 || picture->y1 > 700) {
                ada->wheel(!picture || picture->y0 < 60 ? 2 : -1, "@720,400");  // over the message list
                return false;
            }
            if (!ada->shot("local-world-probe")) return false;
            in_picture = colour_in(*picture);
            return in_picture > 2000;
        },
        40s))
        << "picture " << picture.has_value() << " (" << in_picture << " coloured), link card " << card.has_value();
    EXPECT_TRUE(card) << "the link's preview card";
    shots(*ada, "sample-picture");
}

}  // namespace
}  // namespace tarnwick
