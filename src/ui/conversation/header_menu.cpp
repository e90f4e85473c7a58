#include "ui/conversation/header_menu.hpp"

#include <imgui.h>

#include <algorithm>

#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/overlay.hpp"
#include "kit/raised.hpp"

namespace tarnwick::ui::chat {
namespace {

constexpr float k_menu_width = 220;
constexpr float k_margin = 6;

kit::Id open_key(kit::Id menu) { return kit::id_of(menu, "open"); }
kit::Id anchor_key(kit::Id menu) { return kit::id_of(menu, "anchor"); }

}  // namespace

void menu_button(kit::Id menu, const kit::Response& button) {
    kit::remember_rect(anchor_key(menu), button.rect);
    if (button.clicked) kit::remember<bool>(open_key(menu), !kit::recall<bool>(open_key(menu)).value_or(false));
}

void header_menu(kit::Id menu, const std::function<void()>& body) {
    const auto anchor = kit::recall_rect(anchor_key(menu));
    if (!kit::recall<bool>(open_key(menu)).value_or(false) || !anchor) return;
    const auto last = kit::area_rect(menu);
    ImVec2 pos = kit::place_popup(*anchor, {k_menu_width, last ? last->GetHeight() : 160.f});
    // The buttons sit towards the right edge: the menu lines up with the
    // button's right side unless that would leave the window.
    pos.x = std::max(ImGui::GetMainViewport()->Pos.x + k_margin, anchor->Max.x - k_menu_width);
    kit::Frame frame;
    frame.margin = kit::Margin::all(k_margin);
    kit::begin_popup(menu, pos, frame);
    kit::paint_raised(kit::popup_look(12));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    kit::begin_column(ImGui::GetCursorScreenPos().x, k_menu_width - 2 * k_margin);
    // The menu keeps its width whatever the body holds (an empty state too).
    kit::allocate({k_menu_width - 2 * k_margin, 0});
    body();
    kit::end_column();
    ImGui::PopStyleVar();
    if (kit::end_popup(*anchor).close) kit::remember<bool>(open_key(menu), false);
}

}  // namespace tarnwick::ui::chat
