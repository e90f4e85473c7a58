/*
 * Draws small widgets with plain ImGui calls while taking ids, layout, focus and the widget log
 * from the kit. Each call handles one frame: the button is tested for input before it is painted,
 * so its fill shows the current state, and the field is reported to the kit after ImGui has
 * processed it.
 */
#include "support/kit_fixtures.hpp"

#include <misc/cpp/imgui_stdlib.h>

#include "kit/colour.hpp"
#include "kit/focus.hpp"
#include "kit/layout.hpp"

namespace tarnwick::test {

namespace kit = ui::kit;

kit::Response fixture_button(std::string_view label, ImVec2 size) {
    const char* b = label.data();
    const char* e = b + label.size();
    ImVec2 text = ImGui::CalcTextSize(b, e);
    // Each axis falls back on its own: text 60 wide gives 84, which leaves 12 at either side.
    if (size.x <= 0) size.x = text.x + 24;
    if (size.y <= 0) size.y = text.y + 12;
    ImRect r = kit::allocate(size);
    kit::Response resp = kit::interact(kit::id_of(label), r, kit::Sense::Click, {kit::Role::Button, label});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    kit::Rgba fill = resp.held ? kit::rgba(0x4c40a6ff) : resp.hovered ? kit::rgba(0x3d3489ff) : kit::rgba(0x2a2550ff);
    dl->AddRectFilled(r.Min, r.Max, kit::to_draw(fill), 8.f);
    dl->AddText({r.GetCenter().x - text.x * 0.5f, r.GetCenter().y - text.y * 0.5f}, kit::to_draw(kit::rgba(0xecebf7ff)),
                b, e);
    return resp;
}

void fixture_label(std::string_view text) {
    ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    ImRect r = kit::allocate(size);
    ImGui::GetWindowDrawList()->AddText(r.Min, kit::to_draw(kit::rgba(0xecebf7ff)), text.data(),
                                        text.data() + text.size());
}

bool fixture_field(kit::Id id, std::string& text, float width) {
    // Puts the fixed "##field" label under `id`, so that several fields do not share one ImGui id.
    ImGui::PushOverrideID(id);
    // Acts on the next widget, so it must come before InputText.
    if (kit::take_focus_request(id)) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(width);
    bool changed = ImGui::InputText("##field", &text);
    bool active = ImGui::IsItemActive();
    ImRect r(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::PopID();
    kit::note_focus(id, active);
    kit::log_widget({id, kit::Role::TextEdit, "", r, true, kit::has_focus(id), text});
    return changed;
}

}  // namespace tarnwick::test
