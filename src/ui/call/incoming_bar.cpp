/*
 * Draws a ringing call as one row in a top panel: face, caller lines, then a nested row that fills
 * from the right with the two buttons. Both rows and the panel must be closed in the reverse order
 * of their opening. Clicks are kept as flags and acted on only after that, when nothing reads the
 * call any more.
 */
#include "ui/call/incoming_bar.hpp"

#include <imgui.h>

#include <algorithm>
#include <string_view>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/call/call_status.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui {
namespace {

// Equal to the row height, so the buttons fill the row from top to bottom.
constexpr float k_button = 36;
constexpr float k_row_height = 36;
constexpr std::string_view k_incoming = "Incoming voice call";

// A filled circle with its glyph; the hover text names what it does.
bool small_round(std::string_view id, icons::Icon icon, kit::Rgba fill, kit::Rgba glyph, std::string_view caption) {
    // The space is taken and the click area registered even when the button is out of view; only
    // the painting is skipped, so the layout doesn't depend on visibility.
    const ImRect r = kit::row_item({k_button, k_button});
    const kit::Response resp = kit::interact(kit::id_of(id), r, kit::Sense::Click, {kit::Role::Button, caption});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddCircleFilled(r.GetCenter(), k_button / 2, kit::to_draw(resp.hovered ? kit::scaled(fill, 1.15f) : fill),
                            0);
        kit::paint_icon(dl, kit::square_at(r.GetCenter(), 18), icon, glyph);
    }
    kit::hand_cursor_if_hovered(resp);
    kit::hover_text(resp, caption);
    return resp.clicked;
}

// The caller's name over "Incoming voice call", no space between them, as one
// item of the row (each line logged as a label).
void caller_lines(std::string_view name, const theme::Palette& p) {
    // Both lines are laid out first because the item's size comes from them: the wider width and
    // the sum of the heights.
    auto top = theme::layout_cached(theme::job(name, p.text, 14.5f, 700));
    auto under = theme::layout_cached(theme::job(k_incoming, p.success, 12, 400));
    const ImRect r = kit::row_item({std::max(top->width, under->width), top->height + under->height});
    const ImVec2 second{r.Min.x, r.Min.y + top->height};
    // Each label covers only its own text width, not the whole item, and the two meet at second.y
    // without overlapping.
    kit::interact(kit::auto_id(name), {r.Min, {r.Min.x + top->width, second.y}}, kit::Sense::Hover,
                  {kit::Role::Label, name});
    kit::interact(kit::id_of(kit::id_of("incoming-call"), k_incoming), {second, {second.x + under->width, r.Max.y}},
                  kit::Sense::Hover, {kit::Role::Label, k_incoming});
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::paint_galley(dl, *top, r.Min);
    theme::paint_galley(dl, *under, second);
}

}  // namespace

void incoming_bar(app::App& app, app::Context& ctx, kit::PictureSource& pictures) {
    if (!app.call) return;
    // Refers into app.call, so it must not be used once accept_call or decline_call has run.
    const app::CallState& call = *app.call;
    const theme::Palette& p = theme::active();
    kit::Frame frame;
    frame.fill = p.popup_bg;
    frame.stroke = p.accent_line;
    frame.stroke_width = 1;
    frame.margin = kit::Margin::xy(14, 8);
    kit::begin_panel(kit::id_of("incoming-call"), kit::Side::Top, frame);
    kit::begin_row(kit::id_of("incoming-call-row"), kit::RowLayout::LeftToRight, {10, k_row_height});
    const ImRect face = kit::row_item({34, 34});
    kit::paint_avatar(pictures, ImGui::GetWindowDrawList(), face, call.peer, call.peer_name,
                      call.photo ? std::optional<std::string_view>(*call.photo) : std::nullopt);
    caller_lines(call.peer_name, p);

    kit::begin_row(kit::id_of("incoming-call-actions"), kit::RowLayout::RightToLeft, {6, k_row_height});
    // The row runs right to left, so Accept, placed first, takes the outer edge and Decline sits
    // to its left.
    const bool accept = small_round("incoming-call-accept", icons::Icon::Phone, p.success, k_on_success, "Accept");
    const bool decline = small_round("incoming-call-decline", icons::Icon::PhoneOff, p.danger, kit::k_white, "Decline");
    kit::end_row();
    kit::end_row();
    kit::end_panel();
    // At most one action runs per frame; Accept wins should both flags be set.
    if (accept) app.accept_call(ctx);
    else if (decline) app.decline_call();
}

}  // namespace tarnwick::ui
