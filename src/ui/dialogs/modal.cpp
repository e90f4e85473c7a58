#include "ui/dialogs/modal.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "theme/palette.hpp"
#include "kit/buttons.hpp"
#include "kit/input.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/overlay.hpp"
#include "kit/raised.hpp"
#include "kit/scroll.hpp"
#include "ui/modal_title.hpp"

namespace tarnwick::ui::dialogs {
namespace {

constexpr float k_margin = 26;
constexpr float k_edge = 12;   // the least space between a modal and the window's edge
constexpr float k_bleed = 4;   // a field's focus ring reaches past the body's sides
constexpr float k_bar_room = 10;  // the scroll bar stands in the margin, clear of the rows' buttons

// The modal being drawn and whether its scrolling part is open.
struct Body {
    kit::Id id = 0;
    float left = 0, width = 0;
    bool scrolling = false;
    std::optional<float> end_y;  // where the scrolling part ended
    float head = 0;              // what stands above it, from the modal's top
    float shown = 0;             // its height this frame
    float content = 0;           // the height of what it holds
};

// The least space a modal keeps to the window's top and bottom, with what
// stands above and below its body, leaves the body this much.
float body_cap(float head, float tail) {
    return std::max(60.f, ImGui::GetMainViewport()->Size.y - 2 * k_edge - head - tail - k_margin);
}

Body& body() {
    static thread_local Body b;
    return b;
}

kit::Id scroll_id(kit::Id modal) { return kit::id_of(modal, "body"); }

// Home, End, Page Up and Page Down move the body unless a field holds the keys.
void body_keys(kit::Id id, float offset, float page) {
    if (GImGui->ActiveId != 0) return;  // a focused field edits with them
    const kit::Id owner = kit::id_of(id, "keys");
    if (kit::take_key(owner, ImGuiKey_End)) kit::scroll_to(1e9f, false);
    else if (kit::take_key(owner, ImGuiKey_Home)) kit::scroll_to(0, false);
    else if (kit::take_key(owner, ImGuiKey_PageDown)) kit::scroll_to(offset + page * 0.85f, false);
    else if (kit::take_key(owner, ImGuiKey_PageUp)) kit::scroll_to(std::max(0.f, offset - page * 0.85f), false);
}

void begin_body() {
    Body& b = body();
    const kit::Id id = scroll_id(b.id);
    // What stands above the body (measured now) and below it (last frame's
    // buttons row) stays; the body gets the rest of the window's height.
    const std::optional<float> last_shown = kit::recall_float(kit::id_of(id, "shown"));
    const float shown = last_shown.value_or(0.f);
    const float head = ImGui::GetCursorScreenPos().y - ImGui::GetCurrentWindow()->Pos.y;
    const float tail = kit::recall_float(kit::id_of(id, "tail")).value_or(80.f);
    kit::ScrollOptions options;
    // Its first frame knows nothing of its content: the body is drawn at
    // its greatest height, so every row is laid out and measured once.
    options.shrink = last_shown.has_value();
    options.max_height = body_cap(head, tail);
    b.head = head;
    ImGui::SetCursorScreenPos({b.left - k_bleed, ImGui::GetCursorScreenPos().y});
    kit::begin_column(b.left - k_bleed, b.width + 2 * k_bleed + k_bar_room);
    // The modal is as high as last frame's content, which leaves a growing
    // body no room: the scroll area may take up to its cap whatever is left.
    ImGuiWindow* outer_window = ImGui::GetCurrentWindow();
    const float region_bottom = outer_window->ContentRegionRect.Max.y;
    outer_window->ContentRegionRect.Max.y =
        std::max(region_bottom, ImGui::GetCursorScreenPos().y + *options.max_height);
    kit::begin_scroll(id, options);
    outer_window->ContentRegionRect.Max.y = region_bottom;
    body_keys(id, kit::recall_float(kit::id_of(id, "offset")).value_or(0.f), shown);
    kit::begin_column(b.left, b.width);
    b.scrolling = true;
}

void end_body() {
    Body& b = body();
    if (!b.scrolling) return;
    b.scrolling = false;
    // The body's closing space belongs to it: what follows keeps its distance.
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->DC.CursorMaxPos.y = std::max(w->DC.CursorMaxPos.y, w->DC.CursorPos.y);
    kit::end_column();
    const kit::ScrollOutput out = kit::end_scroll();
    kit::end_column();
    const kit::Id id = scroll_id(b.id);
    kit::remember_float(kit::id_of(id, "shown"), out.visible.GetHeight());
    kit::remember_float(kit::id_of(id, "offset"), out.offset);
    // Only the left edge goes back; moved through SetCursorScreenPos, the
    // item spacing below the body would read to Dear ImGui as a cursor set
    // past the content when no button row follows.
    w->DC.CursorPos.x = b.left;
    b.end_y = ImGui::GetCursorScreenPos().y;
    b.shown = out.visible.GetHeight();
    b.content = out.content_size.y;
}

}  // namespace

bool modal(kit::Id id, float width, const std::function<void()>& draw_body) {
    kit::ModalOptions options;
    options.width = width + 2 * k_margin;
    options.backdrop = kit::rgba(0x00000096);
    options.frame.margin = kit::Margin::all(k_margin);
    kit::begin_modal(id, options);
    kit::paint_raised(kit::popup_look(22));
    const float left = ImGui::GetCursorScreenPos().x;
    kit::begin_column(left, width);
    const Body outer = body();  // a modal drawn from inside another's body
    body() = Body{id, left, width, false};
    draw_body();
    end_body();
    float resize_by = 0.f;
    if (const auto end = body().end_y) {
        const float tail = ImGui::GetCursorScreenPos().y - *end;
        kit::remember_float(kit::id_of(scroll_id(id), "tail"), tail);
        // The body takes its height from what it held last frame, so a new
        // (or grown) body would settle over several frames, the modal
        // re-centred and its buttons moved each time (and the first one, drawn
        // at the greatest height, too high). The modal is measured
        // at the height the body will have next frame instead: it stands
        // still from its first shown frame on.
        const Body& b = body();
        const float next = std::min(b.content, body_cap(b.head, tail));
        if (std::abs(next - b.shown) > 0.5f) resize_by = next - b.shown;
    }
    body() = outer;
    kit::end_column();
    // Applied to the modal's window once the column has been submitted as an
    // item: inside the column a smaller extent than the cursor's would read to
    // Dear ImGui as a cursor moved past the content without an item.
    ImGui::GetCurrentWindow()->DC.CursorMaxPos.y += resize_by;
    return kit::end_modal().close;
}

void title(std::string_view text) {
    if (modal_title(text)) kit::close_modal();
    begin_body();
}

bool buttons(std::string_view action, Action style, bool enabled) {
    end_body();
    const theme::Palette& p = theme::active();
    kit::begin_row(kit::id_of("dialog-buttons"), kit::RowLayout::RightToLeft, {-1, 40});
    const bool clicked = style == Action::Danger ? kit::danger(action, false, 40, 0).clicked
                                                 : kit::primary(std::nullopt, action, false, 40, 0, enabled).clicked;
    if (kit::secondary(std::nullopt, "Cancel", false, 40, 0, p.text).clicked) kit::close_modal();
    kit::end_row();
    return clicked && enabled;
}

}  // namespace tarnwick::ui::dialogs
