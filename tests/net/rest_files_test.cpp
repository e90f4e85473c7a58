// Downloads and pictures against the local service: thumbnails and
// originals, saving to disk (a service's file name never leaves the chosen
// folder), pictures by address (the token stays with the service's own
// origin), link previews, the emoji catalogue and the call servers.
#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/rest_run.hpp"
#include "support/scratch_dir.hpp"

#include <algorithm>
#include <fstream>

namespace tarnwick::net {
namespace {

using namespace std::chrono_literals;

using test::kinds;
using test::NetHarness;
using test::run_quiet;
using test::run_until;
using test::text_of;
using E = NetEvent;
using R = Rest;
using local_service::json;
using Strings = std::vector<std::string>;

// The ids are fixed so that the tests can write out request targets such as "/files/500"
// literally. Change one here and those strings must change too.
constexpr std::int32_t png_id = 500, gif_id = 501, pdf_id = 502;

// Each entry gives id, name, type, bytes and an optional thumbnail. The GIF has a thumbnail,
// "still", that differs from its bytes, so a test can tell which of the two was fetched. The PDF
// has none.
void seed_files(local_service::Service& svc) {
    svc.with_model([](local_service::Model& m) {
        m.files.push_back({png_id, "shot.png", "image/png", "large picture", "small", 1, 1, "2026-12-01T10:00:00Z"});
        m.files.push_back({gif_id, "wave.gif", "image/gif", "GIF89a moving", "still", 1, 1, "2026-12-01T10:01:00Z"});
        // The explicit length of 6 keeps the NUL and the 0xff byte. Built from the bare literal,
        // the string would end at the NUL with 4 bytes, and text-only handling of the body would
        // go unnoticed.
        m.files.push_back({pdf_id, "../../etc/report.pdf", "application/pdf", std::string("%PDF\0\xff", 6), std::nullopt, 2, 1,
                           "2026-12-01T10:02:00Z"});
    });
}

// Builds the client's view of a file, with the remaining fields at their defaults. The name and
// type need not match the seeded entry: tests pass the PDF's id with names like ".." to vary just
// that part.
protocol::FileRef ref(std::int32_t id, std::string name, std::string mime) {
    protocol::FileRef f;
    f.id = id;
    f.filename = std::move(name);
    f.mime = std::move(mime);
    return f;
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened reads as an
// empty string, so a missing file shows up as a failed comparison with the expected content.
std::string file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RestFiles, PicturesComeAsThumbnailsUnlessOriginalOrGif) {
    struct Case {
        protocol::FileRef file;
        bool original;
        const char* target;
        const char* bytes;
    };
    // Between them the rows separate the two reasons to fetch the whole file: the caller asked for
    // the original, or the type is GIF. The third row passes original = false and still expects a
    // target without "?thumb=2".
    const Case cases[] = {
        {ref(png_id, "shot.png", "image/png"), false, "/files/500?thumb=2", "small"},
        {ref(png_id, "shot.png", "image/png"), true, "/files/500", "large picture"},
        {ref(gif_id, "wave.gif", "image/gif"), false, "/files/501", "GIF89a moving"},
    };
    NetHarness h;
    h.sign_in();
    seed_files(h.svc());
    for (auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The log is emptied for each case so that requests().back() below can only be a request
        // made by this case.
        h.svc().clear_log();
        auto image = test::last_of<E::Image>(h, R{R::Image{c.file, c.original}});
        ASSERT_TRUE(image);
        EXPECT_EQ(image->file_id, c.file.id);
        EXPECT_EQ(image->original, c.original);
        EXPECT_EQ(image->bytes, c.bytes);
        EXPECT_EQ(h.svc().requests().back().target, c.target);
    }
    // Id 9999 is not seeded, so the service's ordinary route gives the 404 and no scripted reply
    // is needed.
    auto missing = run_until<E::Error>(h, R{R::Image{ref(9999, "x.png", "image/png"), false}});
    EXPECT_EQ(text_of(missing.back()), "Download failed: HTTP 404 Not Found");
}

TEST(RestFiles, SavedFileHoldsTheServedBytes) {
    NetHarness h;
    h.sign_in();
    seed_files(h.svc());
    test::ScratchDir dir;
    auto chosen = dir.path / "mine.pdf";
    // The chosen path names a file and not an existing folder, so its own last part, "mine.pdf",
    // is used on disk and in the notice. The path-like name in the reference plays no part.
    auto ev = run_until<E::Notice>(h, R{R::SaveFile{ref(pdf_id, "../../etc/report.pdf", "application/pdf"), chosen}});
    EXPECT_EQ(text_of(ev.back()), "Saved mine.pdf.");
    EXPECT_EQ(file_bytes(chosen), std::string("%PDF\0\xff", 6));
    // Always the whole file, never the thumbnail.
    EXPECT_EQ(h.svc().requests().back().target, "/files/502");
}

TEST(RestFiles, SavingIntoAFolderKeepsTheServiceNameInsideIt) {
    NetHarness h;
    h.sign_in();
    seed_files(h.svc());
    test::ScratchDir dir;
    auto folder = dir.path / "downloads";
    // The folder has to exist before the save: an existing directory as the target is what makes
    // the file name come from the reference.
    std::filesystem::create_directory(folder);
    run_until<E::Notice>(h, R{R::SaveFile{ref(pdf_id, "../../etc/report.pdf", "application/pdf"), folder}});
    // Only the last component of "../../etc/report.pdf" is kept, which gives downloads/report.pdf.
    EXPECT_EQ(file_bytes(folder / "report.pdf"), std::string("%PDF\0\xff", 6));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "etc"));

    // The last component of ".." is ".." itself, which names a folder and not a file, so there is
    // nothing to fall back on and the save is refused.
    auto refused = run_until<E::Error>(h, R{R::SaveFile{ref(pdf_id, "..", "application/pdf"), folder}});
    EXPECT_EQ(text_of(refused.back()), "Could not save: \"..\" is not a usable file name");

    // The parent folders "no/such" were not created. The reason after the prefix comes from the
    // system and varies, so only the start is compared and the whole text is printed on a
    // mismatch.
    auto unwritable = run_until<E::Error>(h, R{R::SaveFile{ref(pdf_id, "r.pdf", ""), dir.path / "no" / "such" / "r.pdf"}});
    EXPECT_EQ(text_of(unwritable.back()).rfind("Could not save: ", 0), 0u) << text_of(unwritable.back());
}

TEST(RestFiles, DownloadsHaveATimeLimitAndAMemoryCap) {
    net::Timing timing = test::fast_timing();
    // The cap lies between the two versions of the picture: "large picture" is 13 bytes and is
    // refused, "small" is 5 bytes and passes.
    timing.picture_bytes = 8;
    timing.stall = 300ms;
    NetHarness h(timing);
    h.sign_in();
    seed_files(h.svc());
    auto capped = run_until<E::Error>(h, R{R::Image{ref(png_id, "shot.png", "image/png"), true}});
    EXPECT_EQ(text_of(capped.back()), "Download failed: the reply is larger than 8 bytes");
    // The thumbnail fits.
    EXPECT_EQ(test::last_of<E::Image>(h, R{R::Image{ref(png_id, "shot.png", "image/png"), false}})->bytes, "small");

    // The scripted key is the path without its query, so it also catches the thumbnail request
    // "/files/500?thumb=2". The reply waits 3 s, past both the 300 ms stall limit and the 2 s
    // given to run_until, so the error must come from the limit and not from the reply.
    h.svc().script_next("GET /files/500", {.status = 200, .body = "late", .delay = 3s});
    auto late = run_until<E::Error>(h, R{R::Image{ref(png_id, "shot.png", "image/png"), false}}, 2s);
    EXPECT_EQ(text_of(late.back()).rfind("Download failed: ", 0), 0u);
}

// A file of 64 KiB and a timing whose stall limit is short.
constexpr std::int32_t big_id = 503;
// Counts "0;1;2;…" until at least 64 KiB are reached, ending at 65,540 bytes. The numbers differ
// from piece to piece, so a lost, repeated or swapped piece changes the content, which a run of
// one repeated byte would hide.
const std::string big_bytes = [] {
    std::string b;
    for (int i = 0; b.size() < (64u << 10); ++i) b += std::to_string(i) + ";";
    return b;
}();

// The 400 ms must stay above the 150 ms pause of the slow transfer, which has to succeed, and
// below the 5 s pause of the stalled one, which has to fail.
net::Timing short_stall() {
    net::Timing timing = test::fast_timing();
    timing.stall = 400ms;
    return timing;
}

// There is no thumbnail, and the body is larger than the 4096-byte pieces the tests script, so it
// arrives in many steps.
void seed_big(local_service::Service& svc) {
    svc.with_model([](local_service::Model& m) {
        m.files.push_back({big_id, "big.bin", "application/octet-stream", big_bytes, std::nullopt, 1, 1,
                           "2026-12-01T10:03:00Z"});
    });
}

// What is in `folder` but the saved files named.
Strings leftovers(const std::filesystem::path& folder, const Strings& expected) {
    // This finds stray files, such as a partial download. An expected name that is absent is not
    // reported, so the callers check the contents of those files separately.
    Strings out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        auto name = e.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
    }
    return out;
}

TEST(RestFiles, ASlowTransferFinishesWhileBytesKeepMoving) {
    NetHarness h(short_stall());
    h.sign_in();
    seed_big(h.svc());
    test::ScratchDir dir;
    // 16 pieces, one every 150 ms: far longer in all than the stall limit.
    local_service::Scripted slow{.route_reply = true, .chunk = 4096, .pause = 150ms};
    // The script sets only the pacing. With route_reply the body still comes from the ordinary
    // route, which is why the result can be compared with big_bytes.
    h.svc().script_next("GET /files/503", slow);
    auto saved = run_until<E::Notice>(h, R{R::SaveFile{ref(big_id, "big.bin", ""), dir.path}}, 10s);
    EXPECT_EQ(text_of(saved.back()), "Saved big.bin.");
    EXPECT_EQ(file_bytes(dir.path / "big.bin"), big_bytes);
    // A script serves one request, so the second download needs its own. It repeats the slow
    // transfer for a body handed over in the event, not written to disk.
    h.svc().script_next("GET /files/503", slow);
    auto held = test::last_of<E::Image>(h, R{R::Image{ref(big_id, "big.bin", "image/gif"), true}}, 10s);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->bytes, big_bytes);
}

TEST(RestFiles, AStalledTransferFailsAndLeavesTheFileAsItWas) {
    NetHarness h(short_stall());
    h.sign_in();
    seed_big(h.svc());
    test::ScratchDir dir;
    // The earlier file has the very name the download will use, so writing straight into the
    // target would destroy it and fail the content check below.
    test::write_text(dir.path / "big.bin", "the earlier file");
    // One piece of 4096 bytes goes out before the 5 s pause, so the transfer fails with part of
    // the body already received, which is the case where a partial file could be left behind.
    h.svc().script_next("GET /files/503", {.route_reply = true, .chunk = 4096, .pause = 5s});
    auto stalled = run_until<E::Error>(h, R{R::SaveFile{ref(big_id, "big.bin", ""), dir.path}}, 4s);
    EXPECT_EQ(text_of(stalled.back()), "Download failed: the transfer stalled: nothing came or went for 400 ms");
    EXPECT_EQ(file_bytes(dir.path / "big.bin"), "the earlier file");
    EXPECT_EQ(leftovers(dir.path, {"big.bin"}), Strings{});
    // A refused download leaves it too.
    h.svc().script_next("GET /files/503", {.status = 404, .body = R"({"error":"gone"})"});
    auto refused = run_until<E::Error>(h, R{R::SaveFile{ref(big_id, "big.bin", ""), dir.path}});
    EXPECT_EQ(text_of(refused.back()), "Download failed: HTTP 404 Not Found");
    EXPECT_EQ(file_bytes(dir.path / "big.bin"), "the earlier file");
    EXPECT_EQ(leftovers(dir.path, {"big.bin"}), Strings{});
}

TEST(RestFiles, SavedDownloadsAndExportsGoToTheFileNotToMemory) {
    net::Timing timing = test::fast_timing();
    timing.picture_bytes = 1024;  // far below the file: only a body held whole would fail
    NetHarness h(timing);
    h.sign_in();
    seed_big(h.svc());
    test::ScratchDir dir;
    // Shows first that the 1024-byte cap is in force for this file. Without this step the
    // successful save below would prove nothing about where the body is kept.
    auto capped = run_until<E::Error>(h, R{R::Image{ref(big_id, "big.bin", "image/gif"), true}});
    EXPECT_EQ(text_of(capped.back()), "Download failed: the reply is larger than 1024 bytes");
    auto saved = run_until<E::Notice>(h, R{R::SaveFile{ref(big_id, "big.bin", ""), dir.path}});
    EXPECT_EQ(text_of(saved.back()), "Saved big.bin.");
    EXPECT_EQ(file_bytes(dir.path / "big.bin"), big_bytes);
    // The export is given the same large body, so it too would run into the 1024-byte cap if it
    // were held whole in memory.
    h.svc().script_next("GET /user/me/export", {.body = big_bytes});
    auto exported = run_until<E::Notice>(h, R{R::ExportMyData{dir.path / "mine.json"}});
    EXPECT_EQ(text_of(exported.back()), "Saved mine.json.");
    EXPECT_EQ(file_bytes(dir.path / "mine.json"), big_bytes);
    EXPECT_EQ(leftovers(dir.path, {"big.bin", "mine.json"}), Strings{});
}

TEST(RestFiles, PicturesByAddressCarryTheTokenOnlyToTheServicesPreviewCopies) {
    NetHarness h;
    std::string token = h.sign_in();
    h.svc().with_model([](local_service::Model& m) {
        m.files.push_back({600, "me.jpg", "image/jpeg", "photo bytes", std::nullopt, 1, std::nullopt, ""});
        m.account(1)->photo_url = "/photos/600";
        m.preview_images["card.png"] = "card bytes";
    });
    // A second service stands in for a foreign site. It has its own address and its own request
    // log, so what it received can be checked directly.
    local_service::Service other(test::net_model());
    ASSERT_TRUE(other.start(0));
    other.add_route({"GET", "/pic.png", false, local_service::BodyKind::None,
                     [](local_service::Call&) { return local_service::Reply{200, "elsewhere", "image/png"}; }});

    struct Case {
        std::string url;
        const char* bytes;
        bool token;
    };
    // The first three rows are the same photo as a rooted path, a relative path and a full
    // address. All resolve to the signed-in service, yet none may carry the token: being on the
    // service's origin is not enough, only the preview copy gets it.
    const Case cases[] = {
        {"/photos/600", "photo bytes", false},
        {"photos/600", "photo bytes", false},
        {h.base() + "/photos/600", "photo bytes", false},
        {"/link-preview/image/card.png", "card bytes", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        h.svc().clear_log();
        auto avatar = test::last_of<E::Avatar>(h, R{R::Avatar{c.url}});
        ASSERT_TRUE(avatar);
        EXPECT_EQ(avatar->url, c.url);  // as given, so the pending entry is found
        EXPECT_EQ(avatar->bytes, c.bytes);
        // The checks below use count() for absence, so even an empty authorization header would
        // fail them.
        auto headers = h.svc().requests().back().headers;
        if (c.token)
            EXPECT_EQ(headers.at("authorization"), "Bearer " + token);
        else
            EXPECT_EQ(headers.count("authorization"), 0u);
    }

    // A picture on another host never sees the token.
    std::string third_party = other.base_url() + "/pic.png";
    EXPECT_EQ(test::last_of<E::Avatar>(h, R{R::Avatar{third_party}})->bytes, "elsewhere");
    auto asked = other.wait_request("GET", "/pic.png", 1s);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->headers.count("authorization"), 0u);

    // A missing picture leaves no event.
    EXPECT_TRUE(run_quiet(h, R{R::Avatar{"/photos/4040"}}).empty());
    // The status is 200 but the body breaks off. The bytes received so far must not be delivered
    // as a picture, so the result is the same silence as for a missing one.
    h.svc().script_next("GET /photos/600", {.status = 200, .body = "cut", .broken_body = true});
    EXPECT_TRUE(run_quiet(h, R{R::Avatar{"/photos/600"}}).empty());
}

TEST(RestFiles, RoomFilesListAndItsFailure) {
    NetHarness h;
    h.sign_in();
    seed_files(h.svc());
    auto files = test::last_of<E::RoomFiles>(h, R{R::RoomFiles{1}});
    ASSERT_TRUE(files);
    EXPECT_EQ(files->room_id, 1);
    ASSERT_EQ(files->files.size(), 3u);
    EXPECT_EQ(files->files[0].filename, "shot.png");
    // The PDF is the one seeded file whose uploader is account 2, so this shows that the
    // uploader's name is looked up per file.
    EXPECT_EQ(files->files[2].uploader, "Brook Mendel");
    h.svc().script_next("GET /rooms/1/files", {.status = 500, .body = ""});
    EXPECT_EQ(text_of(run_until<E::Error>(h, R{R::RoomFiles{1}}).back()), "HTTP 500 Internal Server Error");
}

TEST(RestFiles, LinkPreviewsComeOnceWithOrWithoutAPreview) {
    NetHarness h;
    h.sign_in();
    h.svc().with_model([](local_service::Model& m) {
        // The address contains "?", "=" and "&" on purpose. Sent unescaped inside the request's
        // own query, "&d" would split off as another parameter and the lookup would miss this
        // entry.
        m.link_previews["https://example.test/a?b=c&d"] = json{{"url", "https://example.test/a"}, {"title", "A page"}};
    });
    auto found = test::last_of<E::LinkPreview>(h, R{R::LinkPreview{"https://example.test/a?b=c&d"}});
    ASSERT_TRUE(found && found->preview);
    EXPECT_EQ(found->url, "https://example.test/a?b=c&d");
    EXPECT_EQ(found->preview->title, "A page");
    // An address without a preview still gets an event, with the preview left empty, so a caller
    // waiting for an answer is not left hanging.
    EXPECT_FALSE(test::last_of<E::LinkPreview>(h, R{R::LinkPreview{"https://nothing.test/"}})->preview);
    h.svc().script_next("GET /link-preview", {.status = 500});
    // Even a 500 gives exactly one LinkPreview event with no preview, and no Error beside it. A
    // caller cannot tell it from a page that has none.
    auto failed = run_until<E::LinkPreview>(h, R{R::LinkPreview{"https://example.test/a?b=c&d"}});
    EXPECT_EQ(kinds(failed), (Strings{"LinkPreview"}));
    EXPECT_FALSE(failed.back().get<E::LinkPreview>()->preview);
}

TEST(RestFiles, EmojiAndCallServers) {
    NetHarness h;
    h.sign_in();
    h.svc().with_model([](local_service::Model& m) {
        m.emoji = json::parse(R"({"groups":["Smileys"],"emoji":[{"k":"1f600","c":"😀","n":"grinning","w":["smile"],"g":0}]})");
        m.ice_servers = json::parse(R"([{"urls":["stun:stun.example.test:3478"]},
                                        {"urls":["turn:turn.example.test"],"username":"u","credential":"c"}])");
    });
    auto emoji = test::last_of<E::Emoji>(h, R{R::Emoji{}});
    ASSERT_TRUE(emoji);
    ASSERT_EQ(emoji->data.emoji.size(), 1u);
    EXPECT_EQ(emoji->data.emoji[0].n, "grinning");
    auto ice = test::last_of<E::IceServers>(h, R{R::IceServers{}});
    ASSERT_EQ(ice->servers.size(), 2u);
    EXPECT_EQ(ice->servers[1].credential, "c");

    test::LogCapture log("net");
    // The two loads fail differently. A failed emoji load gives no event and only a log line,
    // while a failed call server load still gives its event, with an empty list.
    h.svc().script_next("GET /emoji/data.json", {.status = 500});
    EXPECT_TRUE(run_quiet(h, R{R::Emoji{}}).empty());
    EXPECT_TRUE(test::eventually_logged(log, "emoji data: HTTP 500 Internal Server Error"));
    h.svc().script_next("GET /calls/ice-servers", {.status = 500});
    EXPECT_TRUE(test::last_of<E::IceServers>(h, R{R::IceServers{}})->servers.empty());
}

}  // namespace
}  // namespace tarnwick::net
