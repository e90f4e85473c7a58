// Pictures and link previews: each asked for once per run, decoded off the
// main thread at the size its use needs and turned upright, and nothing at
// all for bytes that are no picture.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/decoder.hpp"
#include "support/app_harness.hpp"
#include "support/log_capture.hpp"
#include "support/picture_bytes.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using E = net::NetEvent;

protocol::FileRef file_ref(std::int32_t id) {
    protocol::FileRef f;
    f.id = id;
    f.filename = "photo.png";
    f.mime = "image/png";
    return f;
}

struct Pictures : ::testing::Test {
    test::AppHarness h;

};

TEST_F(Pictures, EachPictureIsAskedForOncePerRun) {
    h.app.request_avatar("");
    h.app.request_avatar("/uploads/ada.png");
    h.app.request_avatar("/uploads/ada.png");  // a second screen in the same frame
    h.app.request_image(file_ref(7));
    h.app.request_image(file_ref(7));
    h.app.request_original(file_ref(7));  // the full size is a picture of its own
    h.app.request_original(file_ref(7));
    EXPECT_EQ(h.sent(), (Strings{"Rest:Avatar:/uploads/ada.png", "Rest:Image:7", "Rest:Image:7:original"}));

    // Stored pictures are never asked for again, even after their pending mark is gone.
    h.app.forget_pictures();
    h.app.avatars["/uploads/ada.png"] = std::make_shared<const TexturePicture>(0, 1, 1, nullptr);
    h.app.images[7] = std::make_shared<const TexturePicture>(0, 1, 1, nullptr);
    h.app.request_avatar("/uploads/ada.png");
    h.app.request_image(file_ref(7));
    EXPECT_EQ(h.sent(), (Strings{}));
}

TEST_F(Pictures, ALinkPreviewIsAskedForOnceAndAMissingOneIsRemembered) {
    const std::string url = "https://example.org/a";
    EXPECT_FALSE(h.app.link_preview(url));
    EXPECT_FALSE(h.app.link_preview(url));
    EXPECT_EQ(h.sent(), (Strings{"Rest:LinkPreview:" + url}));

    h.apply(net::NetEvent{E::LinkPreview{url, std::nullopt}});
    EXPECT_FALSE(h.app.link_preview(url));
    EXPECT_TRUE(h.sent().empty());

    protocol::LinkPreview card;
    card.url = "https://example.org/b";
    card.title = "B";
    h.app.link_preview(card.url);
    h.apply(net::NetEvent{E::LinkPreview{card.url, card}});
    auto got = h.app.link_preview(card.url);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->title, "B");
    EXPECT_EQ(h.sent(), (Strings{"Rest:LinkPreview:" + card.url}));
}

TEST_F(Pictures, DecodedPicturesGetTheSizeOfTheirUse) {
    h.app.decoder = Decoder::start({});
    struct Case {
        std::int32_t id;
        bool original;
        int w, h;
        int want_w, want_h;
    } cases[] = {
        {1, false, 1024, 300, 1024, 300},   // at the limit: kept
        {2, false, 1025, 300, 1024, 300},   // one over: scaled to the limit
        {3, true, 3000, 2000, 2048, 1365},  // full size: its own, larger limit
        {4, false, 40, 30, 40, 30},         // small pictures are never enlarged
    };
    for (const auto& c : cases)
        h.push(net::NetEvent{E::Image{c.id, c.original, test::png_bytes(c.w, c.h)}});
    ASSERT_TRUE(h.until([&] { return h.app.images.size() == 3 && h.app.originals.size() == 1; }));
    for (const auto& c : cases) {
        const auto& map = c.original ? h.app.originals : h.app.images;
        ASSERT_TRUE(map.contains(c.id)) << c.id;
        const auto& tex = map.at(c.id);
        EXPECT_EQ(tex->width, c.want_w) << c.id;
        EXPECT_NEAR(tex->height, c.want_h, 1) << c.id;
    }
    EXPECT_EQ(h.ctx.textures.size(), 4u);
    EXPECT_TRUE(std::count(h.ctx.textures.begin(), h.ctx.textures.end(), std::pair{std::string("file-3-original"), true}));
    EXPECT_TRUE(std::count(h.ctx.textures.begin(), h.ctx.textures.end(), std::pair{std::string("file-2"), true}));
}

TEST_F(Pictures, AnAvatarStoredTurnedIsStoredUpright) {
    h.app.decoder = Decoder::start({});
    const std::string url = "/uploads/turned.jpg";
    h.app.request_avatar(url);
    h.push(net::NetEvent{E::Avatar{url, test::jpeg_bytes(60, 20, 6)}});
    ASSERT_TRUE(h.until([&] { return h.app.avatars.contains(url); }));
    EXPECT_EQ(h.app.avatars.at(url)->width, 20);
    EXPECT_EQ(h.app.avatars.at(url)->height, 60);
    EXPECT_EQ(h.ctx.textures.back().first, "avatar-" + url);
}

TEST_F(Pictures, BytesThatAreNoPictureLeaveNoTextureAndAreNotAskedForAgain) {
    test::LogCapture log("app");
    h.app.decoder = Decoder::start({});
    h.app.request_image(file_ref(9));
    ASSERT_EQ(h.sent(), (Strings{"Rest:Image:9"}));
    h.push(net::NetEvent{E::Image{9, false, "<html>not found</html>"}});
    // A good picture behind it shows the broken one was handled first.
    h.push(net::NetEvent{E::Image{10, false, test::png_bytes(8, 8)}});
    ASSERT_TRUE(h.until([&] { return h.app.images.contains(10); }));
    EXPECT_FALSE(h.app.images.contains(9));
    h.app.request_image(file_ref(9));
    EXPECT_TRUE(h.sent().empty());
    bool warned = false;
    for (const auto& line : log.lines())
        if (line.find("could not decode file-9") != std::string::npos) warned = true;
    EXPECT_TRUE(warned);
}

TEST_F(Pictures, WithoutADecoderPictureBytesAreDropped) {
    h.apply(net::NetEvent{E::Image{1, false, test::png_bytes(4, 4)}});
    h.step();
    EXPECT_TRUE(h.app.images.empty());
    EXPECT_TRUE(h.ctx.textures.empty());
}

TEST(Decoder, EndsWhenTheStateIsDropped) {
    // Dropping the decoder with work queued returns: the thread sees the
    // closed channels and ends.
    auto d = Decoder::start({});
    for (int i = 0; i < 20; ++i) d.jobs.send(Job{job::File{i, false}, test::png_bytes(64, 64)});
    d = Decoder{};
    EXPECT_FALSE(d.jobs);
}

}  // namespace
}  // namespace tarnwick::app
