// Text metrics with round numbers for layout tests: every character advances
// half its size (0.6 at weight 600 and up), "W" twice that, "i" a quarter;
// rows are 1.25 x size tall.
#pragma once
#include <string_view>

#include "theme/text_layout.hpp"

namespace tarnwick::test {

class FakeMetrics final : public theme::TextMetrics {
public:
    void advances(const theme::FontSpec& f, std::u32string_view chars, float* out) override {
        ++calls;
        const float unit = f.size * (f.weight >= 600 ? 0.6f : 0.5f);
        for (std::size_t i = 0; i < chars.size(); ++i)
            out[i] = chars[i] == U'W' ? unit * 2 : chars[i] == U'i' ? unit * 0.5f : unit;
    }
    float row_height(const theme::FontSpec& f) override { return f.size * 1.25f; }
    std::uint64_t generation() const override { return gen; }

    std::uint64_t gen = 0;
    int calls = 0;
};

}  // namespace tarnwick::test
