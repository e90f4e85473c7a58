// Names and MIME types of picked files: by the extension alone, folded to
// small letters, with the fallbacks for odd names and paths.
#include "net/picked.hpp"

#include <gtest/gtest.h>

namespace tarnwick::net {
namespace {

// The paths used here need not exist: the expected names and types follow from the path's text
// alone.
Picked at(std::string path) { return Picked{Picked::Path{std::filesystem::path(std::move(path))}}; }

TEST(Picked, MimeFollowsTheLastExtensionFoldedToSmallLetters) {
    struct Case {
        const char* path;
        const char* mime;
    };
    // Only the last extension counts, so archive.tar.gz is judged by gz. A leading dot, as in
    // .bashrc, starts a name and not an extension, and the bare dot of "name." leaves nothing to
    // match. The jpe and tiff rows pin the fallback for image extensions too.
    const Case cases[] = {
        {"/home/a/Photo.JPG", "image/jpeg"},   {"notes.MD", "text/plain"},
        {"voice.opus", "audio/ogg"},           {"clip.m4v", "video/mp4"},
        {"a.jpeg", "image/jpeg"},              {"x.svg", "image/svg+xml"},
        {"song.mp3", "audio/mpeg"},            {"doc.pdf", "application/pdf"},
        {"archive.tar.gz", "application/octet-stream"},
        {".bashrc", "application/octet-stream"},
        {"README", "application/octet-stream"},
        {"name.", "application/octet-stream"},
        {"photo.jpe", "application/octet-stream"},
        {"scan.tiff", "application/octet-stream"},
        {"/", "application/octet-stream"},
        {"dir/..", "application/octet-stream"},
    };
    for (auto& c : cases) EXPECT_EQ(at(c.path).mime(), c.mime) << c.path;
}

TEST(Picked, NameIsTheLastComponentOrFile) {
    EXPECT_EQ(at("/home/a/Photo.JPG").name(), "Photo.JPG");
    // A root path has no last component and ".." names no file, so both give the fallback.
    EXPECT_EQ(at("/").name(), "file");
    EXPECT_EQ(at("a/..").name(), "file");
    EXPECT_EQ(at("caf\xc3\xa9.txt").name(), "caf\xc3\xa9.txt");
    // Not UTF-8: the name falls back, the type still follows the extension.
    Picked odd = at("/tmp/bad\xff\xfe.png");
    EXPECT_EQ(odd.name(), "file");
    EXPECT_EQ(odd.mime(), "image/png");
    // Here the bad byte is inside the extension, so it cannot match png.
    EXPECT_EQ(at("/tmp/x.p\xffg").mime(), "application/octet-stream");
    // The bytes c0 af are an overlong encoding of a slash, which UTF-8 forbids, so the whole name
    // falls back.
    EXPECT_EQ(at("/tmp/over\xc0\xaflong.txt").name(), "file");
}

TEST(Picked, MemoryKeepsItsOwnNameAndType) {
    // The name and the type disagree on purpose: the stated type wins over the extension.
    Picked gif{Picked::Memory{"clip.png", "image/gif", "GIF89a"}};
    EXPECT_EQ(gif.name(), "clip.png");
    EXPECT_EQ(gif.mime(), "image/gif");
    // An empty type gives the general fallback; the png extension is not consulted.
    Picked bare{Picked::Memory{"pasted.png", "", "x"}};
    EXPECT_EQ(bare.mime(), "application/octet-stream");
}

}  // namespace
}  // namespace tarnwick::net
