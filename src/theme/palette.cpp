// Palette data, compiled in. Colours are premultiplied, written as stored.
#include "theme/palette.hpp"

namespace tarnwick::theme {
namespace {

constexpr Rgba h(std::uint32_t v) { return hex(v); }

constexpr Palette k_midnight{
    Glows{{Glow{{0.12f, -0.12f}, {1100.f, 760.f}, h(0x1b183538)},
              Glow{{1.05f, 0.04f}, {950.f, 680.f}, h(0x0012161a)},
              Glow{{0.50f, 1.20f}, {800.f, 900.f}, h(0x0d0b181a)}}, 3},
    h(0x7b5cffff),  // accent_grad_start
    h(0xa78bffff),  // accent_grad_end
    h(0x3d3489ff),  // bubble_grad_start
    h(0x4c40a6ff),  // bubble_grad_end
    h(0x0a0918ff),  // window_bg
    h(0x09090909),  // surface
    h(0x0e0e0e0e),  // control_bg
    h(0x17171717),  // control_hover_bg
    h(0x15132eff),  // popup_bg
    h(0x1b1838ff),  // float_bg
    h(0xecebf7ff),  // text
    h(0xa9a4c9ff),  // text_muted
    h(0x8c88a9ff),  // text_faint
    h(0x14141414),  // border
    h(0x29292929),  // border_strong
    h(0x7c6cf0ff),  // accent_line
    h(0xa29bfeff),  // accent_text
    h(0x6c5ce7ff),  // accent_solid
    h(0x14112729),  // accent_soft
    h(0x0d0b181a),  // accent_wash
    h(0x3e367880),  // accent_glow
    h(0x34d399ff),  // success
    h(0x08221929),  // success_soft
    h(0xfb7185ff),  // danger
    h(0x25111426),  // danger_soft
    h(0xfbbf24ff),  // warning
    h(0x231b0524),  // warning_soft
    h(0x00000038),  // inset_bg
    h(0x0706108c),  // bar_bg
    h(0x080815b3),  // nav_bg
    h(0x4a4666ff),  // offline
    h(0xa29bfeff),  // own_link
    h(0x0d0b181a),  // own_mention_bg
    h(0x00000073),  // shadow
    true,
};

constexpr Palette k_light{
    Glows{{Glow{{0.12f, -0.12f}, {1100.f, 760.f}, h(0x120f2224)},
              Glow{{1.05f, 0.04f}, {950.f, 680.f}, h(0x000e1114)}}, 2},
    h(0x6c5ce7ff),  // accent_grad_start
    h(0x8b7bf5ff),  // accent_grad_end
    h(0x6354deff),  // bubble_grad_start
    h(0x7666ecff),  // bubble_grad_end
    h(0xf3f3f9ff),  // window_bg
    h(0xc7c7c7c7),  // surface
    h(0x0202050e),  // control_bg
    h(0x03030817),  // control_hover_bg
    h(0xffffffff),  // popup_bg
    h(0xf4f3fbff),  // float_bg
    h(0x1c1a33ff),  // text
    h(0x545072ff),  // text_muted
    h(0x68657dff),  // text_faint
    h(0x04030a1c),  // border
    h(0x07061233),  // border_strong
    h(0x6c5ce7ff),  // accent_line
    h(0x5847d4ff),  // accent_text
    h(0x5a4ad8ff),  // accent_solid
    h(0x0e0c1e21),  // accent_soft
    h(0x08061012),  // accent_wash
    h(0x26205159),  // accent_glow
    h(0x0e9f6eff),  // success
    h(0x02150e21),  // success_soft
    h(0xc52446ff),  // danger
    h(0x1905091c),  // danger_soft
    h(0x9d5f05ff),  // warning
    h(0x180f011f),  // warning_soft
    h(0x0202050d),  // inset_bg
    h(0xb8b8b8b8),  // bar_bg
    h(0xdbdbdbdb),  // nav_bg
    h(0xbcb9d2ff),  // offline
    h(0xffffffff),  // own_link
    h(0x33333333),  // own_mention_bg
    h(0x06050f29),  // shadow
    false,
};

constexpr Palette k_graphite{
    Glows{{Glow{{0.12f, -0.12f}, {1100.f, 760.f}, h(0x080e191a)},
              Glow{{1.00f, 1.10f}, {900.f, 800.f}, h(0x09090909)}}, 2},
    h(0x3b7be8ff),  // accent_grad_start
    h(0x5f9bffff),  // accent_grad_end
    h(0x24467eff),  // bubble_grad_start
    h(0x2d5596ff),  // bubble_grad_end
    h(0x111215ff),  // window_bg
    h(0x09090909),  // surface
    h(0x0f0f0f0f),  // control_bg
    h(0x18181818),  // control_hover_bg
    h(0x1a1b1fff),  // popup_bg
    h(0x212227ff),  // float_bg
    h(0xe9eaedff),  // text
    h(0xa4a7aeff),  // text_muted
    h(0x8d9097ff),  // text_faint
    h(0x14141414),  // border
    h(0x29292929),  // border_strong
    h(0x4f8ef7ff),  // accent_line
    h(0x8ab4ffff),  // accent_text
    h(0x3b7be8ff),  // accent_solid
    h(0x0d172829),  // accent_soft
    h(0x070d1617),  // accent_wash
    h(0x24406f73),  // accent_glow
    h(0x34d399ff),  // success
    h(0x08221929),  // success_soft
    h(0xfb7185ff),  // danger
    h(0x25111426),  // danger_soft
    h(0xfbbf24ff),  // warning
    h(0x231b0524),  // warning_soft
    h(0x00000038),  // inset_bg
    h(0x0b0b0d9e),  // bar_bg
    h(0x0d0e10c7),  // nav_bg
    h(0x4b4e56ff),  // offline
    h(0x8ab4ffff),  // own_link
    h(0x070d1617),  // own_mention_bg
    h(0x00000073),  // shadow
    true,
};

constexpr Palette k_paper{
    Glows{{Glow{{0.10f, -0.10f}, {1000.f, 700.f}, h(0x22180e29)}}, 1},
    h(0xb0502aff),  // accent_grad_start
    h(0xcc6a3bff),  // accent_grad_end
    h(0xa9502bff),  // bubble_grad_start
    h(0xbd6034ff),  // bubble_grad_end
    h(0xf6f1e7ff),  // window_bg
    h(0xcccac6cc),  // surface
    h(0x0504010f),  // control_bg
    h(0x0907021a),  // control_hover_bg
    h(0xfffcf5ff),  // popup_bg
    h(0xf8f2e6ff),  // float_bg
    h(0x2a241bff),  // text
    h(0x685e4eff),  // text_muted
    h(0x6e6659ff),  // text_faint
    h(0x0c080321),  // border
    h(0x140e0538),  // border_strong
    h(0xb8562cff),  // accent_line
    h(0x9d4823ff),  // accent_text
    h(0xa64b25ff),  // accent_solid
    h(0x180b0621),  // accent_soft
    h(0x0d060312),  // accent_wash
    h(0x3d1c0e54),  // accent_glow
    h(0x2f8a4cff),  // success
    h(0x06120a21),  // success_soft
    h(0xba3830ff),  // danger
    h(0x1506051c),  // danger_soft
    h(0x945e09ff),  // warning
    h(0x160e011f),  // warning_soft
    h(0x0504010e),  // inset_bg
    h(0xc3c0b9c7),  // bar_bg
    h(0xe3e1dae6),  // nav_bg
    h(0xcbbfa9ff),  // offline
    h(0xffffffff),  // own_link
    h(0x33333333),  // own_mention_bg
    h(0x0f0a0429),  // shadow
    false,
};

}  // namespace

const std::array<Palette, 4> PALETTES{k_midnight, k_light, k_graphite, k_paper};
std::uint8_t ACTIVE = 0;

}  // namespace tarnwick::theme
