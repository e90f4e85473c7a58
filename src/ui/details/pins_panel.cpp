/*
 * Draws the list of pinned messages and turns a click on a row into either a jump to that message
 * or a request to unpin it. Each row reports its click as a value, and the panel acts on it only
 * after the whole list is drawn. The two text helpers outside the anonymous namespace shape a
 * message into a one-line preview; the history search uses the line-flattening one too.
 */
#include <imgui_internal.h>

#include <algorithm>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "icons/button.hpp"
#include "protocol/client_message.hpp"
#include "rich/layout.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/conversation/pictures.hpp"
#include "ui/conversation/plan.hpp"
#include "ui/details/details.hpp"
#include "kit/cards.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/paint_slot.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::ui {
namespace {

constexpr float k_pad_x = 12, k_pad_y = 9;

enum class PinClick { None, Jump, Unpin };

PinClick pin_row(app::App& app, const app::Msg& msg) {
    const theme::Palette& p = theme::active();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The background goes under the text, but its height is known only once the text is laid out.
    // The slot holds its place in the draw order until `fill_paint` below.
    const kit::PaintSlot slot = kit::reserve_paint(dl);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    const float inner = std::max(0.f, width - 2 * k_pad_x);
    kit::space(k_pad_y - ImGui::GetStyle().ItemSpacing.y);
    kit::begin_column(top.x + k_pad_x, inner);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 3});
    kit::begin_row(kit::id_of(kit::id_of("pin-head"), msg.id), kit::RowLayout::LeftToRight, {4, 20});
    // The 24 points kept free are the 20 of the mark and a gap of 4. In a row 300 wide, `inner` is
    // 276, the name gets at most 252 and ends at 264, and the mark spans 268 to 288, flush with
    // the right padding.
    kit::text_line(msg.sender_name, p.accent_text, 12.5f, 700, std::max(0.f, inner - 24));
    const ImRect head = kit::end_row();
    const ImRect mark = kit::square_at({top.x + k_pad_x + inner - 10, head.GetCenter().y}, 20);
    rich::line(chat::emoji_pictures(app), kit::id_of(kit::id_of("pin-text"), msg.id), one_line(pin_text(msg)),
               p.text, 13.5f, inner);
    ImGui::PopStyleVar();
    const ImRect column = kit::end_column();
    const ImRect frame(top, {top.x + width, column.Max.y + k_pad_y});
    kit::space(k_pad_y - ImGui::GetStyle().ItemSpacing.y);
    // The frame's bottom padding is laid out too: the list's scroll area,
    // which shrinks to its content, would otherwise cut the last frame off.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, frame.Max.y);
    // The whole frame is one click target; whether a click means the mark or the row is decided
    // from the mouse position at the end.
    const kit::Response resp =
        kit::interact(kit::id_of(kit::id_of("pin"), msg.id), frame, kit::Sense::Click, {kit::Role::Button, msg.id});
    kit::fill_paint(slot, [&](ImDrawList* list) { kit::fill_rect(list, frame, 12, p.control_bg); });
    kit::Response unpin;
    unpin.id = kit::id_of(kit::id_of("unpin"), msg.id);
    unpin.rect = mark;
    // The mark's hit area reaches 2 points past its edge on each side, 24 by 24 in all, for the
    // tooltip and the click alike.
    ImRect near = mark;
    near.Expand(2);
    unpin.hovered = resp.hovered && near.Contains(ImGui::GetIO().MousePos);
    // The row senses the clicks; the mark only looks like the round icon button.
    const icons::ButtonLook look{kit::to_draw(p.control_hover_bg), kit::to_draw(p.border)};
    icons::paint_button(dl, mark, icons::Icon::X, kit::to_draw(p.text_faint),
                        resp.hovered && mark.Contains(ImGui::GetIO().MousePos), look);
    kit::log_widget({unpin.id, kit::Role::Button, "Unpin", mark, true, false, ""});
    kit::hover_text(unpin, "Unpin");
    kit::hand_cursor_if_hovered(resp);
    if (!resp.clicked) return PinClick::None;
    return near.Contains(ImGui::GetIO().MousePos) ? PinClick::Unpin : PinClick::Jump;
}

}  // namespace

// A message whose text is empty or only whitespace shows a single emoji, so its row still has a
// visible line; other text is returned untrimmed.
std::string pin_text(const app::Msg& msg) {
    return app::trimmed(msg.text).empty() ? std::string("\xF0\x9F\x93\x8E") : msg.text;
}

// Each newline becomes one space, so "a\nb" gives "a b" and a blank line leaves two spaces.
// Flattening comes before the cut at 160.
std::string one_line(std::string_view text) {
    std::string flat(text);
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    return chat::truncate(flat, 160);
}

void pins_panel(app::App& app) {
    const theme::Palette& p = theme::active();
    if (panel_heading_with(icons::Icon::Pin, "Pinned", true, static_cast<long>(app.pinned.size())))
        app.show_pins = false;
    if (app.pinned.empty()) {
        kit::label("No pinned messages yet.", p.text_faint, 13);
        return;
    }
    // The ids are copied and acted on after the loop, so neither action can change `app.pinned`
    // while it is being walked or leave the scroll area open.
    std::optional<std::string> jump, unpin;
    kit::ScrollOptions scroll;
    scroll.max_height = 280;
    scroll.shrink = true;
    kit::begin_scroll(kit::id_of("pins"), scroll);
    for (const auto& msg : app.pinned) {
        switch (pin_row(app, msg)) {
            case PinClick::Jump: jump = msg.id; break;
            case PinClick::Unpin: unpin = msg.id; break;
            case PinClick::None: break;
        }
        kit::space(6);
    }
    kit::end_scroll();
    // The row is not removed here; it stays until `app.pinned` itself changes.
    if (unpin) app.net.ws(protocol::ClientMessage{protocol::ClientMessage::PinMessage{*unpin}});
    if (jump) app.jump_to_message(*jump);
}

}  // namespace tarnwick::ui
