// Scripted file dialogs for as long as the fake lives: every request is
// recorded, and the answers the test set are given back (none: cancelled).
#pragma once
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/dialogs.hpp"

namespace tarnwick::test {

struct FakeDialogs {
    std::vector<platform::OpenFileRequest> opened;
    std::vector<platform::SaveFileRequest> saved;
    std::optional<std::vector<std::filesystem::path>> open_answer;
    std::optional<std::filesystem::path> save_answer;

    FakeDialogs() {
        old_ = platform::use_dialogs(platform::Dialogs{
            [this](const platform::OpenFileRequest& r) {
                opened.push_back(r);
                return open_answer;
            },
            [this](const platform::SaveFileRequest& r) {
                saved.push_back(r);
                return save_answer;
            },
        });
    }
    ~FakeDialogs() { platform::use_dialogs(old_); }
    FakeDialogs(const FakeDialogs&) = delete;
    FakeDialogs& operator=(const FakeDialogs&) = delete;

private:
    platform::Dialogs old_;
};

}  // namespace tarnwick::test
