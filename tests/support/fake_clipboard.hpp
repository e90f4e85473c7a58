// A clipboard the test fills: copied files, a copied picture, or neither.
// Installed for as long as it lives.
#pragma once
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/clipboard.hpp"

namespace tarnwick::test {

struct FakeClipboard final : platform::Clipboard {
    std::optional<std::vector<std::filesystem::path>> listed;
    std::optional<platform::ClipboardPicture> copied;
    int reads = 0;

    FakeClipboard() { platform::set_clipboard(this); }
    ~FakeClipboard() override { platform::set_clipboard(nullptr); }
    FakeClipboard(const FakeClipboard&) = delete;
    FakeClipboard& operator=(const FakeClipboard&) = delete;

    std::optional<std::vector<std::filesystem::path>> files() override {
        ++reads;
        return listed;
    }
    std::optional<platform::ClipboardPicture> picture() override { return copied; }
};

}  // namespace tarnwick::test
