// A library opened on first use that is not there: each subsystem gives the
// result it gives when its service is missing, with the loader's reason,
// and nothing calls into the missing library. The library is pointed at a
// file that does not exist through the test-only hook, then back.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "base/lazy/lazy.hpp"
#include "base/lazy/vips_start.hpp"
#include "call/audio/devices.hpp"
#include "call/engine/peer.hpp"
#include "icons/raster.hpp"
#include "net/http.hpp"
#include "net/upright.hpp"
#include "platform/clipboard.hpp"
#include "platform/dialogs.hpp"
#include "platform/notify.hpp"
#include "support/picture_bytes.hpp"
#include "tray/tray.hpp"

#include <vips/vips.h>

#include "support/fake_metrics.hpp"
#include "theme/text_layout.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using lazy::Library;

constexpr const char* k_missing = "libtarnwick-missing.so.0";

// Points one library at the missing file for the life of the test.
class MissingLibrary : public ::testing::Test {
protected:
    void point(Library library) {
        pointed_ = library;
        lazy::test::open_from(library, {k_missing});
    }
    void TearDown() override {
        if (pointed_) lazy::test::open_from(*pointed_, {});
    }
    // The loader's reason names the file it could not open.
    static void names_the_file(const std::string& text, Library library) {
        EXPECT_NE(text.find(std::string(lazy::name(library)) + " is not installed"), std::string::npos) << text;
        EXPECT_NE(text.find(k_missing), std::string::npos) << text;
    }

private:
    std::optional<Library> pointed_;
};

TEST_F(MissingLibrary, EachLibraryReportsWhyAndOpensAgainOncePointedBack) {
    for (Library library : lazy::all()) {
        SCOPED_TRACE(std::string(lazy::name(library)));
        point(library);
        auto error = lazy::open(library);
        ASSERT_TRUE(error);
        names_the_file(*error, library);
        EXPECT_FALSE(lazy::is_open(library));
        EXPECT_EQ(lazy::open(library), error) << "asked again, the same answer without a second try";
        lazy::test::open_from(library, {});
        EXPECT_EQ(lazy::open(library), std::nullopt);
        EXPECT_TRUE(lazy::is_open(library));
    }
}

TEST_F(MissingLibrary, WithoutThePictureLibraryPicturesFailWithTheReasonAndIconsStillDraw) {
    const std::string png = test::png_bytes(4, 4);  // made by libvips, before it goes
    point(Library::vips);
    auto picture = net::load_upright(png);
    ASSERT_FALSE(picture);
    names_the_file(picture.error(), Library::vips);
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)";
    auto icon = icons::rasterise({reinterpret_cast<const unsigned char*>(svg.data()), svg.size()}, 16);
    EXPECT_TRUE(icon.image) << "the icons need the picture library: " << icon.error;
    EXPECT_EQ(tray::tray_picture().width, 64) << "the tray's picture needs no picture library";
}

// The REST client opens libcurl with its first request: without it every
// request fails with the reason, and the client stops as usual.
TEST_F(MissingLibrary, WithoutLibcurlEveryRequestFailsWithTheReason) {
    point(Library::curl);
    net::http::Client client("tarnwick-test");
    for (int i = 0; i < 2; ++i) {
        std::promise<net::http::Outcome> done;
        auto outcome = done.get_future();
        net::http::Request r;
        r.url = "http://127.0.0.1:9/";
        client.perform(r, [&](net::http::Outcome o) { done.set_value(std::move(o)); });
        ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
        const net::http::Outcome o = outcome.get();
        EXPECT_FALSE(o.response);
        names_the_file(o.error, Library::curl);
    }
    client.shutdown();
}

TEST_F(MissingLibrary, WithoutGStreamerACallCannotStartAndSaysWhy) {
    point(Library::gstreamer);
    auto sdp = call::engine::check_sdp("v=0\r\n");
    ASSERT_TRUE(sdp);
    names_the_file(*sdp, Library::gstreamer);
    auto peer = call::engine::Peer::create({}, {}, {});
    ASSERT_FALSE(peer);
    names_the_file(peer.error(), Library::gstreamer);
}

TEST_F(MissingLibrary, WithoutPortAudioNoSoundDeviceOpens) {
    point(Library::portaudio);
    auto io = call::audio::imp::open({}, {});
    ASSERT_FALSE(io);
    names_the_file(io.error(), Library::portaudio);
}

TEST_F(MissingLibrary, WithoutGtkNoDialogOpensAndTheClipboardReadsEmpty) {
    point(Library::gtk);
    EXPECT_EQ(platform::open_files({"Attach files", "", {}, true}), std::nullopt);
    platform::Clipboard* board = platform::clipboard();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->files(), std::nullopt);
    EXPECT_EQ(board->picture(), std::nullopt);
}

TEST_F(MissingLibrary, WithoutLibnotifyANotificationFailsWithTheReason) {
    point(Library::notify);
    std::promise<std::string> failed;
    auto why = failed.get_future();
    platform::desktop_notifier()->post({"Tarnwick", "Ada", "hello"}, [] {},
                                       [&](std::string text) { failed.set_value(std::move(text)); });
    ASSERT_EQ(why.wait_for(10s), std::future_status::ready);
    names_the_file(why.get(), Library::notify);
}

TEST_F(MissingLibrary, WithoutFriBidiRightToLeftTextKeepsItsLogicalOrder) {
    point(Library::fribidi);
    test::FakeMetrics m;
    theme::LayoutJob job;
    job.append("\u05d0\u05d1\u05d2 \u0645\u0631", 0, theme::TextFormat{});
    const theme::Galley g = theme::layout(job, m);
    ASSERT_EQ(g.rows.size(), 1u);
    const auto& gl = g.rows[0].glyphs;
    ASSERT_EQ(gl.size(), 6u);
    for (std::size_t i = 1; i < gl.size(); ++i) EXPECT_GT(gl[i].x, gl[i - 1].x) << i;
    EXPECT_EQ(gl[4].ch, 0x0645u) << "no joined forms without it either";
}

// The first call into a library goes through the resolver, which must hand
// on every argument register: the count in rdi, and for this variadic
// function three doubles in xmm0-2 with their number in al.
TEST(LazyStubs, TheFirstCallHandsOnVariadicFloatingPointArguments) {
    if (lazy::is_open(Library::vips)) GTEST_SKIP() << "libvips was opened earlier in this process";
    VipsArrayDouble* array = vips_array_double_newv(3, 1.5, -2.25, 1e300);
    ASSERT_TRUE(lazy::is_open(Library::vips)) << "the call did not open the library";
    ASSERT_TRUE(array);
    int n = 0;
    const double* v = vips_array_double_get(array, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], -2.25);
    EXPECT_EQ(v[2], 1e300);
    vips_area_unref(VIPS_AREA(array));
}

}  // namespace
}  // namespace tarnwick
