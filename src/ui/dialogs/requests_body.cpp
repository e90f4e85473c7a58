/*
 * Lists incoming contact requests and turns a click on a row into an answer. pending_requests
 * picks the rows out of the app's contacts, requests_body draws them and returns what was clicked,
 * and answer_request turns that into a network request. Drawing and sending are separate steps,
 * linked only by the contact id in RequestAnswer, so an answer does not depend on a row's position
 * in the list.
 */
#include "ui/dialogs/requests_body.hpp"

#include <imgui_internal.h>

#include <fmt/format.h>

#include <algorithm>

#include "app/app.hpp"
#include "theme/painters.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/avatars.hpp"
#include "ui/pictures.hpp"
#include "ui/home/contact_act.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/overlay.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "ui/dialogs/modal.hpp"

namespace tarnwick::ui::dialogs {
namespace {

// The height of one row; the avatar (38) and the buttons (32) are centred in it.
constexpr float k_row = 54;

// The contact id is part of the control's id, which keeps the same button in different rows apart.
bool accept_button(const ImRect& r, std::int32_t id) {
    const theme::Palette& p = theme::active();
    const kit::Response resp = kit::interact(kit::id_of(kit::id_of("contact-requests"), "accept", id), r,
                                             kit::Sense::Click, {kit::Role::Button, "Accept"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::gradient_rect(dl, kit::to_theme(r), theme::CornerRadius::all(16), p.accent_grad_start, p.accent_grad_end);
    kit::paint_icon(dl, kit::square_at(r.GetCenter(), 16), icons::Icon::Check, kit::k_white);
    kit::hover_text(resp, "Accept");
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

// Unlike the accept button it has no background of its own: the circle appears and the icon
// darkens or lightens to the text colour only under the pointer.
bool decline_button(const ImRect& r, std::int32_t id) {
    const theme::Palette& p = theme::active();
    const kit::Response resp = kit::interact(kit::id_of(kit::id_of("contact-requests"), "decline", id), r,
                                             kit::Sense::Click, {kit::Role::Button, "Decline"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (resp.hovered) {
        dl->AddCircleFilled(r.GetCenter(), 16, kit::to_draw(p.control_hover_bg), 32);
        dl->AddCircle(r.GetCenter(), 15.5f, kit::to_draw(p.border), 32, 1);
    }
    kit::paint_icon(dl, kit::square_at(r.GetCenter(), 16), icons::Icon::X, resp.hovered ? p.text : p.text_faint);
    kit::hover_text(resp, "Decline");
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

// Lays out one row from its two ends: avatar and texts from the left, buttons from the right. The
// answer carries `row.id`, the contact's id, while the avatar is keyed by `row.user_id`; the two
// must not be swapped.
std::optional<RequestAnswer> request_row(app::App& app, float width, const protocol::ContactRow& row) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({width, k_row});
    kit::interact(kit::id_of(kit::id_of("contact-requests"), "row", row.id), r, kit::Sense::Hover,
                  {kit::Role::Label, row.name});
    // A row scrolled out of view stops here, after its space was allocated, so the height of the
    // list stays right while the painting is saved.
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return std::nullopt;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float cy = r.GetCenter().y;
    paint_avatar(app, dl, ImRect({r.Min.x, cy - 19}, {r.Min.x + 38, cy + 19}), fmt::format("db-{}", row.user_id),
                 row.name, row.photo_url ? std::optional<std::string_view>(*row.photo_url) : std::nullopt);
    const float x = r.Min.x + 49;
    // At a width of 400 the texts run from 49 to 320, decline from 328 to 360 and accept from 368
    // to 400. Moving a button means changing the 80 here too.
    const float text_w = std::max(0.f, width - 49 - 80);
    theme::paint_text(dl, theme::LEFT_CENTER, kit::fit(row.name, 14.5f, 600, text_w), p.text, {x, cy - 9}, 14.5f,
                      600);
    const std::string handle = fmt::format("@{}", row.username.value_or(""));
    theme::paint_text(dl, theme::LEFT_CENTER, kit::fit(handle, 12, 400, text_w), p.text_faint, {x, cy + 9}, 12, 400);
    const ImRect accept({r.Max.x - 32, cy - 16}, {r.Max.x, cy + 16});
    const ImRect decline({r.Max.x - 72, cy - 16}, {r.Max.x - 40, cy + 16});
    std::optional<RequestAnswer> answer;
    // Two separate tests, so both buttons are drawn whichever was clicked; decline would win if
    // both were.
    if (accept_button(accept, row.id)) answer = RequestAnswer{row.id, true};
    if (decline_button(decline, row.id)) answer = RequestAnswer{row.id, false};
    return answer;
}

}  // namespace

std::vector<protocol::ContactRow> pending_requests(const app::App& app) {
    std::vector<protocol::ContactRow> out;
    for (const auto& row : app.contact_rows)
        if (home::is_incoming_request(row)) out.push_back(row);
    return out;
}

// Must run inside modal(), since title() opens the scrolling part there. With no buttons row to
// close that part, modal() does so after the body returns.
std::optional<RequestAnswer> requests_body(float width, const std::vector<protocol::ContactRow>& pending,
                                           app::App& app) {
    std::optional<RequestAnswer> answer;
    title("Contact requests");
    kit::space(10);
    // The loop goes on after a click, because the remaining rows still have to be drawn this
    // frame.
    for (const auto& row : pending)
        if (auto a = request_row(app, width, row)) answer = a;
    return answer;
}

// Declining is sent as the removal of the contact. The local list is not touched here.
void answer_request(app::App& app, const RequestAnswer& answer) {
    if (answer.accept)
        app.net.rest(net::Rest{net::Rest::AcceptContact{answer.contact_id}});
    else
        app.net.rest(net::Rest{net::Rest::RemoveContact{answer.contact_id}});
}

}  // namespace tarnwick::ui::dialogs
