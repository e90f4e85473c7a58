// The desktop clipboard as the composer reads it when the user pastes: a
// list of copied files, or a copied picture as RGBA pixels. Behind a small
// interface so tests can put a fake in its place. Reading may wait briefly
// for the program that owns the clipboard; every failure is "nothing".
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tarnwick::platform {

struct ClipboardPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, not premultiplied
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The copied files as local paths, in their order; nothing when the
    // clipboard holds no file list.
    virtual std::optional<std::vector<std::filesystem::path>> files() = 0;
    // The copied picture; nothing when it holds none.
    virtual std::optional<ClipboardPicture> picture() = 0;
};

// The clipboard in use: the desktop's unless a test installed another;
// nullptr when there is no clipboard to open (no display).
Clipboard* clipboard();
// Tests: use `c` from now on (not owned); nullptr goes back to the desktop's.
void set_clipboard(Clipboard* c);

}  // namespace tarnwick::platform
