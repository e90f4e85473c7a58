// Files to attach: the one gate with its limits, where dropped files may go,
// what a paste brings in, the pickers' requests, and previews read off the
// frame.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "platform/clipboard.hpp"
#include "support/app_harness.hpp"
#include "support/fake_clipboard.hpp"
#include "support/fake_dialogs.hpp"
#include "support/picture_bytes.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each test starts in room 4, a place where files can be sent, with an empty scratch folder and a
// fake clipboard. A test about another place changes the view itself.
struct Attach : ::testing::Test {
    test::AppHarness h;
    test::ScratchDir files;
    test::FakeClipboard board;

    Attach() {
        h.app.rooms.push_back(protocol::RoomInfo{});
        h.app.rooms.back().id = 4;
        h.app.rooms.back().name = "Garden";
        h.app.view = View::room_of(4);
    }

    // Writes three bytes, then sets the length, so a file just over the limit needs no large
    // buffer. The temporary stream is closed before the resize, so its late write cannot
    // interfere.
    fs::path file(const std::string& name, std::uintmax_t size = 3) {
        fs::path p = files.path / name;
        std::ofstream(p) << "abc";
        fs::resize_file(p, size);
        return p;
    }
    fs::path picture(const std::string& name, const std::string& bytes) {
        fs::path p = files.path / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // Reads the notice while it still waits; once a frame has run, it is the toast that holds the
    // text.
    std::string notice() const { return h.app.pending_notice ? h.app.pending_notice->text : std::string(); }
    void frame() { h.app.logic(h.ctx); }

};

TEST_F(Attach, TwelveDroppedFilesAttachTheFirstTenAndSayTheLimit) {
    for (int i = 0; i < 12; ++i) h.ctx.dropped.push_back(file("f" + std::to_string(i) + ".txt").string());
    h.app.collect_picked(h.ctx);
    // Asserted, not expected, because the next lines index up to the tenth entry.
    ASSERT_EQ(h.app.attachments.size(), 10u);
    EXPECT_EQ(h.app.attachments[0].file.name(), "f0.txt");
    EXPECT_EQ(h.app.attachments[9].file.name(), "f9.txt");
    EXPECT_EQ(notice(), "10 files at a time is the limit.");
    EXPECT_TRUE(h.app.pending_notice->error);
    EXPECT_TRUE(h.ctx.dropped.empty()) << "the frame takes what was dropped";
}

// The limit is 10 * 1024 * 1024 = 10485760 bytes: a file of exactly that size is attached, and one
// byte more is refused with a notice.
TEST_F(Attach, FileSizeLimitIsTenMebibytesInclusive) {
    h.app.attach(h.ctx, net::Picked{net::Picked::Path{file("exact.bin", 10485760)}});
    EXPECT_EQ(h.app.attachments.size(), 1u);
    EXPECT_FALSE(h.app.pending_notice);
    h.app.attach(h.ctx, net::Picked{net::Picked::Path{file("over.bin", 10485761)}});
    EXPECT_EQ(h.app.attachments.size(), 1u);
    EXPECT_EQ(notice(), "File is too large (max 10.0 MB).");
    // Cleared so that the same text below can only come from the file held in memory, which is
    // held to the same limit.
    h.app.pending_notice.reset();
    h.app.attach(h.ctx, net::Picked{net::Picked::Memory{"big.bin", "", std::string(10485761, 'x')}});
    EXPECT_EQ(notice(), "File is too large (max 10.0 MB).");
    // A file whose size can't be read goes on; the upload decides.
    h.app.attach(h.ctx, net::Picked{net::Picked::Path{files.path / "missing.bin"}});
    // The two are exact.bin and missing.bin; both oversized files stayed out.
    EXPECT_EQ(h.app.attachments.size(), 2u);
}

// Asks drop_target for its answer and then really drops a file, so what the target promises and
// what the drop does cannot drift apart. The text is the name of the conversation when files may
// go there, else the reason, which must also be the notice. A room missing from the list still
// takes files, but its name is empty.
TEST_F(Attach, DropsGoOnlyWhereFilesCanBeSent) {
    struct Case {
        const char* what;
        std::function<void(App&)> set;
        bool ok;
        std::string text;
    } cases[] = {
        {"room", [](App&) {}, true, "Garden"},
        {"room not in the list", [](App& a) { a.view = View::room_of(99); }, true, ""},
        {"home", [](App& a) { a.view = View::home(); }, false, "Open a conversation to attach files"},
        {"settings over a room", [](App& a) { a.settings_open = true; }, false, "Open a conversation to attach files"},
        {"admin panel", [](App& a) { a.admin_open = true; }, false, "Open a conversation to attach files"},
        {"partner without messages", [](App& a) {
             a.view = View::pm_of("db-5");
             a.no_dm.insert("db-5");
         }, false, "Files can't be sent here"},
        {"partner", [](App& a) {
             a.view = View::pm_of("db-6");
             a.contacts.push_back(Contact{"db-6", "Brook Mendel", "", std::nullopt, "", "", 0});
         }, true, "Brook Mendel"},
    };
    for (const auto& c : cases) {
        // A new app per case, since the cases open panels, add contacts and block partners, which
        // would spill into the next.
        test::AppHarness fresh;
        fresh.app.rooms = h.app.rooms;
        fresh.app.view = View::room_of(4);
        c.set(fresh.app);
        auto target = fresh.app.drop_target();
        // Asserted first, because the next line reads either the value or the error, and only one
        // of them exists.
        ASSERT_EQ(target.ok(), c.ok) << c.what;
        EXPECT_EQ(c.ok ? *target : target.error(), c.text) << c.what;

        fresh.ctx.dropped = {file("x.txt").string()};
        fresh.app.collect_picked(fresh.ctx);
        EXPECT_EQ(fresh.app.attachments.size(), c.ok ? 1u : 0u) << c.what;
        if (!c.ok) {
            ASSERT_TRUE(fresh.app.pending_notice) << c.what;
            EXPECT_EQ(fresh.app.pending_notice->text, c.text) << c.what;
            EXPECT_TRUE(fresh.app.pending_notice->error);
        }
    }
}

// Needs both within one frame: the refused drop leaves a notice, and the same frame turns it into
// the toast. In the other order there would be no toast yet after a single frame.
TEST_F(Attach, TheFrameTakesDroppedFilesBeforeItShowsNotices) {
    h.app.view = View::home();
    h.ctx.dropped = {file("x.txt").string()};
    frame();
    ASSERT_TRUE(h.app.toast);
    EXPECT_EQ(h.app.toast->text, "Open a conversation to attach files");
}

// Of the three listed paths the folder and the missing file are skipped. The clipboard holds a
// valid picture too (2 * 2 * 4 = 16 bytes), but one usable file is enough to leave it out, hence a
// single attachment.
TEST_F(Attach, PastingCopiedFilesKeepsOnlyRegularFiles) {
    fs::create_directory(files.path / "folder");
    board.listed = std::vector<fs::path>{files.path / "folder", file("notes.txt"), files.path / "gone.txt"};
    board.copied = platform::ClipboardPicture{2, 2, std::vector<std::uint8_t>(16, 255)};
    EXPECT_TRUE(h.app.paste_files(h.ctx));
    ASSERT_EQ(h.app.attachments.size(), 1u);
    EXPECT_EQ(h.app.attachments[0].file.name(), "notes.txt");
}

TEST_F(Attach, APastedPictureIsAPngNamedByTheTimeWithAPreview) {
    h.app.decoder = Decoder::start({});
    fs::create_directory(files.path / "folder");
    board.listed = std::vector<fs::path>{files.path / "folder"};  // only a folder: the picture is next
    // Four bytes per pixel, so 400 x 200 needs 320000.
    platform::ClipboardPicture shot{400, 200, std::vector<std::uint8_t>(400 * 200 * 4, 200)};
    board.copied = shot;
    EXPECT_TRUE(h.app.paste_files(h.ctx));
    ASSERT_EQ(h.app.attachments.size(), 1u);
    const auto& a = h.app.attachments[0];
    auto* mem = std::get_if<net::Picked::Memory>(&a.file.kind);
    ASSERT_TRUE(mem);
    EXPECT_TRUE(std::regex_match(mem->name, std::regex(R"(pasted-\d{8}-\d{6}\.png)"))) << mem->name;
    EXPECT_EQ(mem->mime, "image/png");
    // A PNG starts with one byte outside ASCII and then these three letters, so the check begins
    // at index 1.
    EXPECT_EQ(mem->bytes.substr(1, 3), "PNG");
    EXPECT_FALSE(a.preview) << "the preview is read off the frame";
    ASSERT_TRUE(h.until([&] { return h.app.attachments[0].preview.has_value(); }));
    // The longer side is brought down to 160: 400 x 200 times 0.4 gives 160 x 80.
    EXPECT_EQ((*h.app.attachments[0].preview)->width, 160);
    EXPECT_EQ((*h.app.attachments[0].preview)->height, 80);
    EXPECT_EQ(h.ctx.textures.back(), (std::pair{"pending-" + mem->name, false}));
}

// The second case is the subtle one: 4 x 4 pixels need 64 bytes and only 60 are there, so encoding
// it would read past the end. The third has as many bytes as its size asks for, but no pixels.
TEST_F(Attach, APasteWithNothingUsableAttachesNothing) {
    struct Case {
        const char* what;
        std::optional<platform::ClipboardPicture> picture;
    } cases[] = {
        {"no picture", std::nullopt},
        {"short pixel data", platform::ClipboardPicture{4, 4, std::vector<std::uint8_t>(60, 1)}},
        {"empty picture", platform::ClipboardPicture{0, 0, {}}},
    };
    for (const auto& c : cases) {
        board.copied = c.picture;
        EXPECT_FALSE(h.app.paste_files(h.ctx)) << c.what;
    }
    EXPECT_TRUE(h.app.attachments.empty());
    // Takes the fake away; with both display variables unset, no real clipboard can be reached
    // either, and the paste must simply report that nothing came.
    platform::set_clipboard(nullptr);
    test::ScopedEnv no_display("DISPLAY", std::nullopt), no_wayland("WAYLAND_DISPLAY", std::nullopt);
    EXPECT_FALSE(h.app.paste_files(h.ctx)) << "no clipboard to open";
}

TEST_F(Attach, PicturesOnDiskGetAPreviewAndOthersNone) {
    h.app.decoder = Decoder::start({});
    // Upright this time: the height is the longer side, so 100 x 400 becomes 40 x 160.
    h.app.attach(h.ctx, net::Picked{net::Picked::Path{picture("tall.png", test::png_bytes(100, 400))}});
    h.app.attach(h.ctx, net::Picked{net::Picked::Path{picture("anim.gif", "GIF89a\x01\x00\x01\x00")}});
    h.app.attach(h.ctx, net::Picked{net::Picked::Path{file("notes.txt")}});
    h.app.attach(h.ctx, net::Picked{net::Picked::Path{picture("last.png", test::png_bytes(10, 10))}});
    ASSERT_EQ(h.app.attachments.size(), 4u);
    // Waits for the file attached last, so that the earlier ones have had their turn and a preview
    // still missing on the GIF or the text file means that none is coming.
    ASSERT_TRUE(h.until([&] { return h.app.attachments[3].preview.has_value(); }));
    ASSERT_TRUE(h.app.attachments[0].preview);
    EXPECT_EQ((*h.app.attachments[0].preview)->width, 40);
    EXPECT_EQ((*h.app.attachments[0].preview)->height, 160);
    EXPECT_FALSE(h.app.attachments[1].preview) << "a GIF is attached without a preview";
    EXPECT_FALSE(h.app.attachments[2].preview);
}

// b.png takes the position a.png had, so a preview matched by position would land on the wrong
// file. A single texture, named after b.png, shows that the late one was dropped before it became
// a texture.
TEST_F(Attach, APreviewForAnAttachmentAlreadyGoneIsDropped) {
    h.app.decoder = Decoder::start({});
    h.app.attach(h.ctx, net::Picked{net::Picked::Path{picture("a.png", test::png_bytes(10, 10))}});
    h.app.attachments.clear();  // removed before its preview came
    h.app.attach(h.ctx, net::Picked{net::Picked::Path{picture("b.png", test::png_bytes(10, 10))}});
    ASSERT_TRUE(h.until([&] { return h.app.attachments[0].preview.has_value(); }));
    EXPECT_EQ(h.ctx.textures.size(), 1u);
    EXPECT_EQ(h.ctx.textures[0].first, "pending-b.png");
}

TEST_F(Attach, PickersAskForSeveralFilesWithTheirFilters) {
    test::FakeDialogs dialogs;
    // No answer is set yet, which stands for a dialog closed without a choice.
    h.app.pick_files(h.ctx);  // cancelled
    EXPECT_TRUE(h.app.attachments.empty());
    dialogs.open_answer = std::vector<fs::path>{file("a.txt"), file("b.txt")};
    h.app.pick_files(h.ctx);
    // The answer stays set, so this call and the next attach the same two files again: three
    // answered dialogs with two files each make the six below.
    h.app.pick_gallery(h.ctx, false);
    h.app.pick_gallery(h.ctx, true);
    // The cancelled dialog counts as well, so the answered ones start at index 1.
    ASSERT_EQ(dialogs.opened.size(), 4u);
    // The empty filter lets any file be chosen, and the final true asks for several at once. The
    // gallery's flag picks between the pictures and the videos filter.
    EXPECT_EQ(dialogs.opened[1], (platform::OpenFileRequest{"Attach files", "", {}, true}));
    EXPECT_EQ(dialogs.opened[2], (platform::OpenFileRequest{"Attach files", "Pictures",
                                                            {"png", "jpg", "jpeg", "webp", "gif", "bmp", "heic"}, true}));
    EXPECT_EQ(dialogs.opened[3], (platform::OpenFileRequest{"Attach files", "Videos",
                                                            {"mp4", "mov", "m4v", "webm", "mkv", "avi"}, true}));
    ASSERT_EQ(h.app.attachments.size(), 6u);
    EXPECT_EQ(h.app.attachments[0].file.name(), "a.txt");
    EXPECT_EQ(h.app.attachments[1].file.name(), "b.txt");
}

}  // namespace
}  // namespace tarnwick::app
