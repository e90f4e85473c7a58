// Laying out a 200-character message of three sections at a wrap width, with
// the real fonts: through the layout cache (a hit) and without it.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>

#include "theme/fonts.hpp"
#include "base/utf8.hpp"
#include "theme/text.hpp"
#include "theme/theme.hpp"

namespace {

using namespace tarnwick;

struct Fonts {
    Fonts() {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().DisplaySize = {1180, 780};
        theme::apply();
        theme::fonts().bake({15, 400, false});
        theme::fonts().bake({15, 600, false});
    }
};

theme::LayoutJob message() {
    static Fonts fonts;
    const std::string a = "Morning all! The build from last night passed every check, so I have tagged it and sent the notes to ";
    const std::string b = "@Marta Lindqvist";
    const std::string c = " for review; ping me if the upload page still shows the old size limit after lunch.";
    theme::LayoutJob job;
    job.append(a, 0, theme::format(theme::WHITE, 15, 400));
    job.append(b, 3, theme::format(theme::hex(0xa29bfeff), 15, 600));
    job.append(c, 3, theme::format(theme::WHITE, 15, 400));
    job.wrap.max_width = 320;
    return job;
}

void BM_LayoutUncached(benchmark::State& state) {
    const theme::LayoutJob job = message();
    for (auto _ : state) {
        theme::Galley g = theme::layout(job, theme::font_metrics());
        benchmark::DoNotOptimize(g.rows.data());
    }
    state.counters["chars"] = static_cast<double>(utf8::decode(job.text).size());
}
BENCHMARK(BM_LayoutUncached);

void BM_LayoutCacheHit(benchmark::State& state) {
    const theme::LayoutJob job = message();
    theme::LayoutCache cache;
    cache.layout(job, theme::font_metrics());
    for (auto _ : state) {
        auto g = cache.layout(job, theme::font_metrics());
        benchmark::DoNotOptimize(g.get());
    }
}
BENCHMARK(BM_LayoutCacheHit);

}  // namespace
