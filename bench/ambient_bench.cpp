// What the window's ambient background costs a frame of the sign-in card in
// a real window (software GL under Xvfb counts too): drawn as a plain fill,
// from the picture painted once per size and palette, and as the glow
// meshes every frame. Each iteration draws one frame of each and the
// counters give the ratios to the plain frame, measured in the same run.
// Needs DISPLAY (e.g. Xvfb) and, for software GL, LIBGL_ALWAYS_SOFTWARE=1.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "bench_window.hpp"
#include "theme/painters.hpp"
#include "ui/ambient.hpp"
#include "kit/colour.hpp"
#include "kit/panels.hpp"
#include "ui/sign_in/login_cards.hpp"

namespace {

using namespace tarnwick;

enum class Background { Plain, Picture, Meshes };

struct CardFrame final : shell::Application {
    app::App state;
    shell::WindowContext ctx;
    Background background = Background::Plain;
    explicit CardFrame(shell::Shell& shell) : ctx(shell) {}
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override {
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        const theme::Rect all{vp->Pos.x, vp->Pos.y, vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y};
        ImDrawList* bg = ui::kit::layer_list(ui::kit::Layer::Background);
        switch (background) {
            case Background::Plain:
                bg->AddRectFilled({all.x0, all.y0}, {all.x1, all.y1}, ui::kit::to_draw(theme::active().window_bg));
                break;
            case Background::Picture: ui::paint_ambient_cached(state, ctx, all); break;
            case Background::Meshes: theme::paint_ambient(bg, all); break;
        }
        ui::kit::begin_screen(ui::kit::id_of("bench"));
        ui::kit::begin_central(ui::kit::id_of("bench-card"));
        ui::sign_in(state, ctx);
        ui::kit::end_central();
        ui::kit::end_screen();
    }
};

double frame_seconds(shell::Shell& shell, CardFrame& frame, Background background) {
    frame.background = background;
    return bench::frame_wall(shell, frame);
}

void SignInFrameByBackground(benchmark::State& state) {
    std::string error;
    shell::Shell* shell = bench::window(error);  // 1180 x 780
    if (!shell) {
        state.SkipWithError(error.c_str());
        return;
    }
    CardFrame frame(*shell);
    for (auto b : {Background::Plain, Background::Picture, Background::Meshes})
        for (int i = 0; i < 3; ++i) frame_seconds(*shell, frame, b);  // fonts, layout cache, the picture
    double plain = 0, picture = 0, meshes = 0;
    for (auto _ : state) {
        plain += frame_seconds(*shell, frame, Background::Plain);
        picture += frame_seconds(*shell, frame, Background::Picture);
        meshes += frame_seconds(*shell, frame, Background::Meshes);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plain / n * 1e3;
    state.counters["picture_ms"] = picture / n * 1e3;
    state.counters["meshes_ms"] = meshes / n * 1e3;
    state.counters["picture_ratio"] = picture / plain;
    state.counters["meshes_ratio"] = meshes / plain;
}
BENCHMARK(SignInFrameByBackground)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
