// Message text grammar cost against text length, on texts that stress each
// part: many link prefixes, many "@", emoji and CJK (every character starts an
// emoji candidate), and an everyday chat line. Complexity is reported; it
// should come out as O(N).
#include <benchmark/benchmark.h>

#include <string>

#include "rich/grammar.hpp"

namespace {

using namespace tarnwick;

const std::vector<std::string> k_names = {"Ann Lee", "Ann", "Bo", "Charlotte"};

std::string repeated(std::string_view unit, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
}

void run(benchmark::State& state, std::string_view unit) {
    const std::string text = repeated(unit, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rich::segments(text, k_names, "Bo"));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_ChatLine(benchmark::State& s) { run(s, "hey @Ann, see https://example.org/x \U0001F44D ok "); }
void BM_HttpPrefixes(benchmark::State& s) { run(s, "http://"); }
void BM_Ats(benchmark::State& s) { run(s, "@An"); }
void BM_EmojiChain(benchmark::State& s) { run(s, "\U0001F468\u200D"); }
void BM_Chinese(benchmark::State& s) { run(s, "\u4E2D\u6587\u6D88\u606F"); }

BENCHMARK(BM_ChatLine)->RangeMultiplier(4)->Range(64, 64 << 10)->Complexity();
BENCHMARK(BM_HttpPrefixes)->RangeMultiplier(4)->Range(64, 64 << 10)->Complexity();
BENCHMARK(BM_Ats)->RangeMultiplier(4)->Range(64, 64 << 10)->Complexity();
BENCHMARK(BM_EmojiChain)->RangeMultiplier(4)->Range(64, 64 << 10)->Complexity();
BENCHMARK(BM_Chinese)->RangeMultiplier(4)->Range(64, 64 << 10)->Complexity();

}  // namespace
