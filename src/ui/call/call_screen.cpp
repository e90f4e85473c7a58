/*
 * Lays out the call view from top to bottom and carries out at most one button press per frame.
 * The call's phase decides whether the avatar pulses, what the status line says and which pair of
 * buttons appears. A press is only noted while the row is drawn and is performed after the row has
 * ended, so the call doesn't change halfway through the drawing.
 */
#include "ui/call/call_screen.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "theme/scale.hpp"
#include "ui/call/call_status.hpp"
#include "kit/anim.hpp"
#include "kit/layout.hpp"
#include "ui/link.hpp"
#include "ui/sign_in/login_card.hpp"

namespace tarnwick::ui {
namespace {

using namespace std::chrono_literals;

constexpr float k_round = 64;
constexpr float k_round_gap = 36;
// These must keep the values of RingingIn and Connected in the Phase enum of call_status.cpp, as
// the phase is compared as a plain number.
constexpr std::uint8_t k_ringing_in = 1;
constexpr std::uint8_t k_connected = 3;

void avatar_block(const app::CallState& call, app::Context& ctx, kit::PictureSource& pictures, float diameter) {
    // Leaves 20 points around the face for the ring, which reaches at most 18 plus half its
    // 2-point line.
    const float side = diameter + 40;
    centre_next(side);
    const ImRect block = kit::allocate({side, side});
    const ImVec2 c = block.GetCenter();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (call.phase != k_connected) {
        const float ppp = theme::pixels_per_point();
        const Pulse pulse = pulse_at(ctx.time(), diameter, theme::active(), ppp);
        dl->AddCircle(c, pulse.radius, kit::to_draw(pulse.colour), 0, 2);
        // The next frame when the ring has moved a pixel.
        const double now = ctx.time();
        // The delay runs from now to the moment the step changes; if none is found within a cycle,
        // no repaint is requested here.
        if (auto next = kit::next_step([ppp](double t) { return pulse_step(t, ppp); }, now, k_pulse_cycle))
            ctx.repaint_after(std::chrono::duration_cast<app::Clock::duration>(std::chrono::duration<double>(*next - now)));
    }
    const ImRect face(c.x - diameter / 2, c.y - diameter / 2, c.x + diameter / 2, c.y + diameter / 2);
    kit::paint_avatar(pictures, dl, face, call.peer, call.peer_name,
                      call.photo ? std::optional<std::string_view>(*call.photo) : std::nullopt);
}

// The muted flag always changes here; a running engine hears of it at once,
// one that has not started yet gets it when it does.
void flip_mute(app::CallState& call) {
    call.muted = !call.muted;
    if (call.handle) call.handle->set_muted(call.muted);
}

}  // namespace

void call_screen(app::App& app, app::Context& ctx, kit::PictureSource& pictures) {
    if (!app.call) return;
    const theme::Palette& p = theme::active();
    // Measured before anything is placed, so the top margin is a share of the full height.
    const float height = kit::available().y;
    kit::space(0.14f * height);
    avatar_block(*app.call, ctx, pictures, app.narrow ? 132.f : 108.f);
    kit::space(14);
    centred_text(app.call->peer_name, p.text, 26, kit::available().x, 700);
    kit::space(6);
    const CallStatus status = call_status(*app.call, ctx.now(), p);
    centred_text(status.text, status.colour, 15, kit::available().x);
    // Pushes the buttons down, keeping 110 points for them: with 400 left the gap is 290. A short
    // window still gets 24.
    kit::space(std::max(kit::available().y - 110, 24.f));

    enum class Act { None, Decline, Accept, Mute, End } act = Act::None;
    const bool ringing = app.call->phase == k_ringing_in;
    kit::begin_row(kit::id_of("call-buttons"), kit::RowLayout::LeftToRight, {0});
    // Centres the two buttons with their gap: a width of 400 leaves (400 - 128 - 36) / 2 = 118 on
    // the left. Too narrow a window starts at 0.
    kit::space(std::max(0.f, std::round((kit::available().x - 2 * k_round - k_round_gap) / 2)));
    if (ringing) {
        if (round_button(icons::Icon::PhoneOff, k_round, p.danger, kit::k_white, "Decline")) act = Act::Decline;
        kit::space(k_round_gap);
        if (round_button(icons::Icon::Phone, k_round, p.success, k_on_success, "Accept")) act = Act::Accept;
    } else {
        const bool muted = app.call->muted;
        // The icon and colours show the present state, while the caption names what a press will
        // do.
        if (muted ? round_button(icons::Icon::MicOff, k_round, p.text, p.window_bg, "Unmute")
                  : round_button(icons::Icon::Mic, k_round, p.control_hover_bg, p.text, "Mute"))
            act = Act::Mute;
        kit::space(k_round_gap);
        if (round_button(icons::Icon::PhoneOff, k_round, p.danger, kit::k_white, "End")) act = Act::End;
    }
    kit::end_row();

    switch (act) {
        case Act::Decline: app.decline_call(); break;
        case Act::Accept: app.accept_call(ctx); break;
        case Act::Mute: flip_mute(*app.call); break;
        case Act::End: app.hang_up(); break;
        case Act::None: break;
    }
}

}  // namespace tarnwick::ui
