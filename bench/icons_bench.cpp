// Icon costs: the per-frame lookup of a known texture (paid by every icon on
// every frame) and one rasterisation (paid once per icon and size).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "icons/raster.hpp"
#include "icons/texture_cache.hpp"
#include "base/assets.hpp"

namespace {

using namespace tarnwick::icons;

void KnownTextureLookup(benchmark::State& state) {
    TextureCache cache(TextureMaker{[](const Image&, std::string&) -> std::optional<ImTextureID> {
                                        return reinterpret_cast<ImTextureID>(std::uintptr_t{1});
                                    },
                                    [](ImTextureID) {}});
    cache.get(Icon::Send, 32);
    for (auto _ : state) benchmark::DoNotOptimize(cache.get(Icon::Send, 32).texture);
}
BENCHMARK(KnownTextureLookup);

void RasteriseOneIcon(benchmark::State& state) {
    auto bytes = tarnwick::assets::bytes("icon_settings");
    const auto px = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(rasterise(bytes, px).image);
}
BENCHMARK(RasteriseOneIcon)->Arg(16)->Arg(48);

}  // namespace
