// The clipboard read back through the desktop layer from another process
// that owns it, as when a file manager or a screenshot tool copied
// something: a file list, then a picture.
#include "platform/clipboard.hpp"
#include "support/clipboard_owner.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace tarnwick {
namespace {

constexpr int k_w = 3, k_h = 2;

std::vector<std::uint8_t> owner_pixels() {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < k_w * k_h; ++i) {
        px.push_back(static_cast<std::uint8_t>(40 * i));
        px.push_back(static_cast<std::uint8_t>(200 - 30 * i));
        px.push_back(static_cast<std::uint8_t>(i % 2 ? 255 : 0));
        px.push_back(255);
    }
    return px;
}

// Runs only as the child of the tests below: takes the clipboard, says
// "ready", and serves it until the parent is done.
TEST(ClipboardOwner, ServesWhatItWasAskedToCopy) {
    const char* what = std::getenv("TARNWICK_CLIPBOARD_OWNER");
    if (!what) GTEST_SKIP() << "runs as the clipboard owner of the clipboard tests only";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    GtkClipboard* board = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    static std::vector<std::uint8_t> px = owner_pixels();
    if (std::string(what) == "files") {
        static const GtkTargetEntry targets[] = {{const_cast<char*>("text/uri-list"), 0, 0}};
        gtk_clipboard_set_with_data(
            board, targets, 1,
            [](GtkClipboard*, GtkSelectionData* data, guint, gpointer) {
                const gchar* uris[] = {"file:///etc/hostname", "file:///tmp/a%20b.txt", "https://example.test/x",
                                       nullptr};
                gtk_selection_data_set_uris(data, const_cast<gchar**>(uris));
            },
            nullptr, nullptr);
    } else {
        GdkPixbuf* pb = gdk_pixbuf_new_from_data(px.data(), GDK_COLORSPACE_RGB, TRUE, 8, k_w, k_h, k_w * 4,
                                                 nullptr, nullptr);
        gtk_clipboard_set_image(board, pb);
        g_object_unref(pb);
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until && getppid() != 1) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

struct Owner : test::ClipboardOwner {
    explicit Owner(const char* what) : ClipboardOwner("ClipboardOwner.*", {{"TARNWICK_CLIPBOARD_OWNER", what}}) {}
};

// One test, not two: the display has one clipboard, and tests running side
// by side would take it from each other.
TEST(Clipboard, ReadsACopiedFileListThenACopiedPicture) {
    auto* board = platform::clipboard();
    ASSERT_NE(board, nullptr);
    {
        Owner owner("files");
        ASSERT_GT(owner.pid, 0);
        auto files = board->files();
        ASSERT_TRUE(files);
        // Only local files; the web address is left out, the escape undone.
        EXPECT_EQ(*files, (std::vector<std::filesystem::path>{"/etc/hostname", "/tmp/a b.txt"}));
        EXPECT_FALSE(board->picture());
    }
    {
        Owner owner("picture");
        ASSERT_GT(owner.pid, 0);
        auto picture = board->picture();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, k_w);
        EXPECT_EQ(picture->height, k_h);
        EXPECT_EQ(picture->rgba, owner_pixels());
        EXPECT_FALSE(board->files());
    }
}

}  // namespace
}  // namespace tarnwick
