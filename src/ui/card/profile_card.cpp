/*
 * Draws the floating card for one person and turns a press on it into a change of app state or a
 * request. While app.card is set, each call of profile_card copies the card, works out its facts,
 * places the area and lets body lay out the contents; only then are the background and outline
 * painted, into slots reserved around them. body just reports the chosen action, and act carries
 * it out once the area is closed. Between frames the code keeps the measured height, which places
 * the next frame, and a per-person mark that the entrance animation has started.
 */
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/card/card.hpp"
#include "ui/card/parts.hpp"
#include "ui/conversation/pictures.hpp"
#include "kit/anim.hpp"
#include "kit/buttons.hpp"
#include "kit/colour.hpp"
#include "kit/focus.hpp"
#include "kit/input.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/overlay.hpp"
#include "kit/paint_slot.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::card {
namespace {

constexpr float k_width = 288;
constexpr float k_band = 64;
const kit::Id k_area = kit::id_of("profile-card");
const kit::Id k_size = kit::id_of("profile-card-size");

struct Corners {
    float top = 16, bottom = 16;
};

// The bottom radius only decides which branch is taken: when the two differ, the top corners are
// rounded by c.top and the bottom ones stay square, which fits the one uneven pair used here, {16,
// 0}.
void fill_corners(ImDrawList* dl, const ImRect& r, Corners c, kit::Rgba colour) {
    if (c.top == c.bottom) return kit::fill_rect(dl, r, c.top, colour);
    dl->AddRectFilled(r.Min, r.Max, kit::to_draw(colour), c.top, ImDrawFlags_RoundCornersTop);
}

void chrome_back(ImDrawList* dl, const ImRect& r, Corners c) {
    const theme::Palette& p = theme::active();
    ImRect shade = r;
    shade.Translate({0, 8});
    kit::shadow(dl, shade, c.top, kit::scaled(p.shadow, 0.7f), 26);
    fill_corners(dl, r, c, p.popup_bg);
    const ImRect band(r.Min, {r.Max.x, r.Min.y + k_band});
    // The discs below are centred 30 under the top edge with radii up to 44, so they reach 74
    // down, past the 64-high band; the clip cuts them off at its edge.
    dl->PushClipRect(band.Min, band.Max, true);
    dl->AddRectFilled(band.Min, band.Max, kit::to_draw(kit::scaled(p.accent_solid, 0.42f)), 16,
                      ImDrawFlags_RoundCornersTop);
    const ImU32 left = kit::to_draw(kit::scaled(p.accent_text, 0.022f));
    const ImU32 right = kit::to_draw(kit::rgba(0x00020303));
    // Radii run from 44 down to 6.6 in steps of 3.4. The faint discs overlap, so the tint builds
    // up towards their centre and fades out at the rim.
    for (int j = 0; j < 12; ++j) {
        const float radius = 44 - 3.4f * static_cast<float>(j);
        dl->AddCircleFilled({r.Min.x + 50, r.Min.y + 30}, radius, left, 48);
        dl->AddCircleFilled({r.Max.x - 50, r.Min.y + 30}, radius, right, 48);
    }
    dl->PopClipRect();
}

void chrome_outline(ImDrawList* dl, const ImRect& r, Corners c) {
    const ImU32 line = kit::to_draw(theme::active().border_strong);
    if (c.top == c.bottom) return kit::stroke_inside(dl, r, c.top, 1, theme::active().border_strong);
    dl->AddRect({r.Min.x + 0.5f, r.Min.y + 0.5f}, {r.Max.x - 0.5f, r.Max.y - 0.5f}, line, c.top,
                ImDrawFlags_RoundCornersTop, 1);
}

// Returns the action instead of running it, because the area is still open here and act may drop
// app.card. A press on kick is looked at last and would replace an earlier choice.
std::optional<CardAction> body(app::App& app, const app::ProfileCard& card, const Facts& f, float w) {
    const theme::Palette& p = theme::active();
    std::optional<CardAction> action;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImRect face = kit::allocate({72, 72});
    // Radius 40 behind a 72-wide avatar leaves a ring of 4 points in the card's own colour, which
    // parts the picture from the band.
    dl->AddCircleFilled(face.GetCenter(), 40, kit::to_draw(p.popup_bg), 48);
    std::optional<std::string_view> photo;
    if (card.photo) photo = *card.photo;
    kit::paint_avatar(chat::avatar_pictures(app), dl, face, card.user_id, f.title, photo);
    // Unknown presence shows neither this dot nor the line further down, so the card does not pass
    // it off as offline.
    if (f.presence != Presence::Unknown) {
        const ImVec2 c{face.Max.x - 7, face.Max.y - 7};
        dl->AddCircleFilled(c, 8, kit::to_draw(p.popup_bg), 24);
        dl->AddCircleFilled(c, 5, kit::to_draw(f.presence == Presence::Online ? p.success : p.offline), 24);
    }
    kit::space(10);
    kit::begin_row(kit::id_of("profile-card-name"), kit::RowLayout::Wrapping, {8});
    kit::wrapped_label(f.title, p.text, 18, w, 800);
    if (f.chip) role_chip(*f.chip);
    kit::end_row();
    if (f.second) {
        kit::space(1);
        kit::label(kit::fit(*f.second, 13, 400, w), p.text_muted, 13);
    }
    if (card.username && !card.username->empty()) {
        kit::space(2);
        kit::label(kit::fit("@" + *card.username, 13.5f, 400, w), p.text_faint, 13.5f);
    }
    if (f.presence != Presence::Unknown) {
        kit::space(8);
        presence_line(w, f.presence == Presence::Online);
    }
    if (f.own) {
        kit::space(8);
        kit::label("This is you", p.accent_text, 12.5f, 600);
    }
    kit::space(16);
    switch (buttons(f, card)) {
        case Buttons::EditProfile:
            if (kit::primary(icons::Icon::Edit, "Edit profile", true, 40, w).clicked) action = CardAction::EditProfile;
            break;
        case Buttons::MessageAndCall:
            kit::begin_row(kit::id_of("profile-card-actions"), kit::RowLayout::LeftToRight, {8, 40});
            // Message takes what the call button (44) and the gap (8) leave: on the 288-wide card
            // w is 252, so it gets 200.
            if (kit::primary(icons::Icon::Message, "Message", true, 40, w - 44 - 8).clicked)
                action = CardAction::Message;
            if (icon_button(icons::Icon::Phone, 44, 40, "Voice call").clicked) action = CardAction::VoiceCall;
            kit::end_row();
            break;
        // The spinner's box is 40 high like the buttons, so the card keeps its height when a
        // button takes its place.
        case Buttons::Waiting: {
            const ImRect r = kit::allocate({w, 40});
            kit::paint_spinner(dl, r.GetCenter(), 9, p.text_faint, ImGui::GetTime());
            break;
        }
        // These three share a case because the hint about who can be messaged follows each of
        // them.
        case Buttons::Accept:
        case Buttons::Sent:
        case Buttons::AddContact: {
            const Buttons b = buttons(f, card);
            if (b == Buttons::Accept) {
                if (kit::primary(icons::Icon::Check, "Accept request", true, 40, w).clicked) action = CardAction::Accept;
            } else if (b == Buttons::Sent) {
                sent(w);
            } else if (kit::primary(icons::Icon::UserPlus, "Add as contact", true, 40, w).clicked) {
                action = CardAction::AddContact;
            }
            kit::space(6);
            kit::wrapped_label("You can message your contacts and the people in your private rooms.", p.text_faint,
                               11.8f, w);
            break;
        }
    }
    if (f.can_kick) {
        kit::space(10);
        if (kick_button(w).clicked) action = CardAction::Kick;
    }
    return action;
}

void act(app::App& app, app::Context& ctx, CardAction action, const Facts& f, const app::ProfileCard& card) {
    switch (action) {
        case CardAction::Message:
            app.card.reset();
            app.open_pm(card.user_id);
            // input_row in the composer consumes this flag and moves the focus to the field; a
            // narrow layout leaves the focus alone.
            if (!app.narrow) app.focus_composer_ext = true;
            return;
        case CardAction::VoiceCall:
            app.card.reset();
            app.start_call(card.user_id, ctx);
            return;
        case CardAction::AddContact:
            app.net.rest(net::Rest{net::Rest::RequestContact{f.account, card.name}});
            // The mark goes on the live card, since `card` is a const copy. The same frame may
            // already have closed it through Escape or a press outside, hence the test.
            if (app.card) app.card->request_sent = true;
            return;
        case CardAction::Accept:
            // Accepting needs the id of the contact row, so without a row nothing is sent. The
            // card stays open either way.
            if (f.row) app.net.rest(net::Rest{net::Rest::AcceptContact{f.row->id}});
            return;
        case CardAction::EditProfile:
            app.card.reset();
            app.open_settings();
            return;
        case CardAction::Kick:
            app.card.reset();
            // Kicking only opens a confirmation, which carries the room in view at this moment.
            if (f.can_kick) app.confirm = app::confirm::Kick{f.title, f.account, app.view.room};
            return;
    }
}

}  // namespace

void profile_card(app::App& app, app::Context& ctx) {
    if (!app.card) return;
    // A copy, because act resets app.card and then still reads the user's id from this one.
    const app::ProfileCard card = *app.card;
    const Facts f = facts(app, card);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const ImRect screen(vp->WorkPos, {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y});
    // The height is known only after layout, so the previous measurement places the card, with 330
    // standing in until there is one.
    const float height = kit::recall_float(k_size).value_or(330);
    const float width = app.narrow ? screen.GetWidth() : k_width;
    const Corners corners = app.narrow ? Corners{16, 0} : Corners{};
    ImVec2 pos = app.narrow ? ImVec2{screen.Min.x, screen.Max.y - height}
                            : place({{card.anchor.min_x, card.anchor.min_y}, {card.anchor.max_x, card.anchor.max_y}}, screen, height);
    const kit::Id in = kit::id_of(kit::id_of("profile-card-in"), card.user_id);
    // On a person's first frame the animation is set to false, so that the call below starts from
    // there and the card fades in rather than appearing at once.
    if (!kit::recall<bool>(kit::id_of(in, "seen"))) {
        kit::animate_bool(in, false, 0.16f);
        kit::remember<bool>(kit::id_of(in, "seen"), true);
    }
    const float t = kit::animate_bool(in, true, 0.16f);
    // The card starts 6 points low and rises as it fades in: at t = 0.5 it is 3 points below its
    // place.
    pos.y += (1 - t) * 6;
    kit::push_opacity(t);
    kit::Frame frame;
    frame.margin = {18, 18, 28, 18};
    kit::begin_area(k_area, pos, frame, true, width);
    kit::mark_key_layer();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The background must lie under the contents but needs their final rectangle, so its place in
    // the draw list is held now and filled after end_area. The slot reserved after body puts the
    // outline on top.
    const kit::PaintSlot slot = kit::reserve_paint(dl);
    // With no vertical item spacing, the gaps in body come from its kit::space calls alone.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    const std::optional<CardAction> action = body(app, card, f, width - 36);
    ImGui::PopStyleVar();
    const kit::PaintSlot over = kit::reserve_paint(dl);
    const ImRect r = kit::end_area();
    kit::fill_paint(slot, [&](ImDrawList* list) { chrome_back(list, r, corners); });
    kit::fill_paint(over, [&](ImDrawList* list) { chrome_outline(list, r, corners); });
    kit::pop_opacity();
    kit::remember_float(k_size, r.GetHeight());
    const ImGuiIO& io = ImGui::GetIO();
    bool pressed_outside = false;
    for (int b = 0; b < 3; ++b)
        pressed_outside |= ImGui::IsMouseClicked(b) && ImGui::IsMousePosValid(&io.MousePos) && !r.Contains(io.MousePos);
    if (pressed_outside || kit::key_pressed(ImGuiKey_Escape)) app.card.reset();
    else kit::note_floating(r, {{card.anchor.min_x, card.anchor.min_y}, {card.anchor.max_x, card.anchor.max_y}});
    if (action) act(app, ctx, *action, f, card);
    // Dropping the mark once the card is closed lets the entrance play again the next time this
    // person's card opens.
    if (!app.card) kit::forget(kit::id_of(in, "seen"));
}

}  // namespace tarnwick::ui::card
