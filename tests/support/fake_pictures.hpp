// A picture cache for rich-text tests: records every path asked for and
// answers a texture only for the paths a test has made "arrive".
#pragma once
#include <imgui.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rich/pictures.hpp"

namespace tarnwick::test {

class FakePictures final : public rich::Pictures {
public:
    std::optional<ImTextureID> picture(const std::string& path) override {
        asked.push_back(path);
        auto it = arrived.find(path);
        if (it == arrived.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> asked;
    std::map<std::string, ImTextureID> arrived;
};

}  // namespace tarnwick::test
