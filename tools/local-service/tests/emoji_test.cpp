// The emoji catalogue and its pictures: every emoji the client knows is
// listed, and each one's picture is a coloured square, also when a window
// asks for a screenful of them at once.
#include "fixture.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <future>
#include <set>

using fixture::json;
using fixture::ServiceTest;

namespace {

struct Drawn {
    int width = 0, height = 0, bands = 0;
    int coloured = 0;  // pixels whose channels lie far apart: not grey, not blank
};

// What a webp picture holds, read back with libvips; none when it doesn't read.
std::optional<Drawn> read_webp(const std::string& bytes) {
    static const bool ready = VIPS_INIT("local-service-tests") == 0;
    if (!ready) return std::nullopt;
    VipsImage* im = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
    if (!im) return std::nullopt;
    Drawn d{vips_image_get_width(im), vips_image_get_height(im), vips_image_get_bands(im), 0};
    std::size_t size = 0;
    auto* px = static_cast<unsigned char*>(vips_image_write_to_memory(im, &size));
    if (px && d.bands == 4 && vips_image_get_format(im) == VIPS_FORMAT_UCHAR)
        for (std::size_t i = 0; i + 3 < size; i += 4)
            d.coloured += px[i + 3] > 200 && std::max({px[i], px[i + 1], px[i + 2]}) -
                                                     std::min({px[i], px[i + 1], px[i + 2]}) >= 90;
    g_free(px);
    g_object_unref(im);
    return d;
}

TEST_F(ServiceTest, TheCatalogueListsEveryEmojiInItsGroupsWithItsPictureKey) {
    auto a = test_client::call(port, "GET", "/emoji/data.json", "", {{"Authorization", "Bearer " + svc->sign_in("ada")}});
    ASSERT_EQ(a.status, 200u) << a.body;
    const json body = a.body_json();
    const auto rows = local_service::emoji_rows();
    ASSERT_EQ(body.at("emoji").size(), rows.size());
    EXPECT_GT(rows.size(), 1500u) << "the whole catalogue, not a sample";
    EXPECT_EQ(body.at("groups").at(0), "Smileys & Emotion");
    std::set<std::string> keys;
    for (const json& e : body.at("emoji")) {
        keys.insert(e.at("k").get<std::string>());
        ASSERT_LT(e.at("g").get<std::size_t>(), body.at("groups").size()) << e.dump();
    }
    EXPECT_EQ(keys.size(), rows.size()) << "each key once";
    EXPECT_TRUE(keys.count("1f44d") && keys.count("1f468-200d-1f4bb") && keys.count("2764"));
    EXPECT_EQ(test_client::call(port, "GET", "/emoji/data.json").status, 401u);
}

TEST_F(ServiceTest, EachEmojiIsAColouredSquareAndAnUnknownOneIsNotFound) {
    for (const std::string key : {"1f44d", "1f389", "1f468-200d-1f4bb", "1f3f3-200d-1f308"}) {
        SCOPED_TRACE(key);
        auto a = test_client::call(port, "GET", "/emoji/" + key + ".webp");  // no session: a public picture
        ASSERT_EQ(a.status, 200u) << a.body;
        auto d = read_webp(a.body);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->width, 64);
        EXPECT_EQ(d->height, 64);
        EXPECT_EQ(d->bands, 4) << "with its transparency";
        EXPECT_GT(d->coloured, 400);
        EXPECT_EQ(test_client::call(port, "GET", "/emoji/" + key + ".webp").body, a.body) << "the same picture again";
    }
    for (const std::string target : {"/emoji/zzzz.webp", "/emoji/1f44d.png", "/emoji/.webp", "/emoji/1f44d"})
        EXPECT_EQ(test_client::call(port, "GET", target).status, 404u) << target;
}

// A picker opening asks for a screenful of pictures at the same moment.
TEST_F(ServiceTest, ManyPicturesAskedForAtOnceAllArrive) {
    const auto rows = local_service::emoji_rows();
    std::vector<std::future<test_client::Answer>> asked;
    for (std::size_t k = 0; k < 48; ++k)
        asked.push_back(std::async(std::launch::async, [this, key = std::string(rows[k].key)] {
            return test_client::call(port, "GET", "/emoji/" + key + ".webp");
        }));
    for (std::size_t k = 0; k < asked.size(); ++k) {
        auto a = asked[k].get();
        EXPECT_EQ(a.status, 200u) << rows[k].key << ": " << a.body << a.error;
        auto d = read_webp(a.body);
        EXPECT_TRUE(d && d->coloured > 100) << rows[k].key;
    }
}

}  // namespace
