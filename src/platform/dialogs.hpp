// The desktop's file dialogs, modal: the caller waits until the user
// answers. Open one file, open several, or choose where to save one. Tests
// put their own dialogs in with use_dialogs. Never fails its caller: no
// dialog means no answer.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::platform {

struct OpenFileRequest {
    std::string title;
    std::string filter_name;              // "Pictures"; no filter when `extensions` is empty
    std::vector<std::string> extensions;  // without the dot: "png"
    bool several = false;
    bool operator==(const OpenFileRequest&) const = default;
};

struct SaveFileRequest {
    std::string title;
    std::string suggested_name;
    bool operator==(const SaveFileRequest&) const = default;
};

struct Dialogs {
    // The chosen files (one unless `several`); nothing when cancelled.
    std::function<std::optional<std::vector<std::filesystem::path>>(const OpenFileRequest&)> open;
    std::function<std::optional<std::filesystem::path>(const SaveFileRequest&)> save;
};

// The chosen file; nothing when cancelled or when no dialog can be shown.
std::optional<std::filesystem::path> open_file(OpenFileRequest request);
// The chosen files, in the dialog's order; nothing when cancelled.
std::optional<std::vector<std::filesystem::path>> open_files(OpenFileRequest request);
// Where to save; nothing when cancelled.
std::optional<std::filesystem::path> save_file(const SaveFileRequest& request);

// Replaces the desktop's dialogs (an empty member: the desktop's); returns
// the previous ones.
Dialogs use_dialogs(Dialogs dialogs);

}  // namespace tarnwick::platform
