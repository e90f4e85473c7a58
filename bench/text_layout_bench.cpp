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

// Sets up what layout needs without a window. The context has to exist before GetIO() is used, and
// the display size is set by hand because no platform backend does it. message() and mixed() each
// hold their own static of this type, so the constructor runs once for each of them.
struct Fonts {
    Fonts() {
        ImGui::CreateContext();
        // With no file name ImGui neither reads nor writes its settings file.
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().DisplaySize = {1180, 780};
        theme::apply();
        // These are the two size and weight pairs that the jobs below use. A run in another size
        // or weight needs its own line here, or its baking may fall into the measured time.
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
        // The galley is made and destroyed in each round, so the time covers allocating and
        // freeing its rows.
        theme::Galley g = theme::layout(job, theme::font_metrics());
        benchmark::DoNotOptimize(g.rows.data());
    }
    state.counters["chars"] = static_cast<double>(utf8::decode(job.text).size());
}
BENCHMARK(BM_LayoutUncached);

// The same length in four scripts with emoji: right-to-left runs put in
// order, Arabic joined, emoji found; the glyphs baked before measuring.
theme::LayoutJob mixed() {
    static Fonts fonts;
    const std::string a = "Morning all \U0001F389! \u05e9\u05dc\u05d5\u05dd \u05dc\u05db\u05d5\u05dc\u05dd, "
                          "\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645 \u062c\u0645\u064a\u0639\u0627, "
                          "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3082\u3042\u308a\u307e\u3059 ";
    const std::string b = "@\u05e9\u05e8\u05d4 \u05db\u05d4\u05df";
    // Some emoji here are sequences of code points: the thumb with its skin tone has two, the flag
    // two, and the person with a laptop three, joined by U+200D.
    const std::string c = " the build passed \U0001F44D\U0001F3FD, notes sent to \u5c71\u7530\u3055\u3093 for review "
                          "\U0001F468\u200D\U0001F4BB; \u05ea\u05d5\u05d3\u05d4 \u0634\u0643\u0631\u0627 "
                          "\u3042\u308a\u304c\u3068\u3046 \U0001F1EF\U0001F1F5 see you after lunch.";
    theme::LayoutJob job;
    job.append(a, 0, theme::format(theme::WHITE, 15, 400));
    job.append(b, 3, theme::format(theme::hex(0xa29bfeff), 15, 600));
    job.append(c, 3, theme::format(theme::WHITE, 15, 400));
    job.wrap.max_width = 320;
    // This result is dropped on purpose: the pass meets the job's glyphs once, and
    // between_frames() follows it, so that first-time work is over before the caller starts its
    // loop.
    theme::layout(job, theme::font_metrics());
    theme::fonts().between_frames();
    return job;
}

void BM_LayoutUncachedMixedScripts(benchmark::State& state) {
    const theme::LayoutJob job = mixed();
    for (auto _ : state) {
        theme::Galley g = theme::layout(job, theme::font_metrics());
        benchmark::DoNotOptimize(g.rows.data());
    }
    // The text is decoded first because its byte length would mislead: in UTF-8 a Hebrew letter
    // takes two bytes and a kana three.
    state.counters["chars"] = static_cast<double>(utf8::decode(job.text).size());
}
BENCHMARK(BM_LayoutUncachedMixedScripts);

void BM_LayoutCacheHit(benchmark::State& state) {
    const theme::LayoutJob job = message();
    theme::LayoutCache cache;
    // Fills the cache before timing starts, so the first measured round is already a hit.
    cache.layout(job, theme::font_metrics());
    for (auto _ : state) {
        auto g = cache.layout(job, theme::font_metrics());
        benchmark::DoNotOptimize(g.get());
    }
}
BENCHMARK(BM_LayoutCacheHit);

}  // namespace
