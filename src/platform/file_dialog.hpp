// The desktop's open-file dialog, modal: the caller waits until the user
// picks a file or cancels. Tests put their own dialog in with
// use_file_dialog. Never fails its caller: no dialog means no file.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::platform {

struct OpenFileRequest {
    std::string title;
    std::string filter_name;              // "Pictures"
    std::vector<std::string> extensions;  // without the dot: "png"
};

using FileDialog = std::function<std::optional<std::filesystem::path>(const OpenFileRequest&)>;

// The chosen file; nothing when cancelled or when no dialog can be shown.
std::optional<std::filesystem::path> open_file(const OpenFileRequest& request);

// Replaces the desktop's dialog (empty: back to it); returns the previous one.
FileDialog use_file_dialog(FileDialog dialog);

}  // namespace tarnwick::platform
