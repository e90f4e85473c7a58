/*
 * Answers input questions from Dear ImGui's state for the current frame. Taking a press is a plain
 * key test followed by a lock on the key, so the order in which widgets ask decides who gets it.
 * The pointer functions build on one another and take nothing.
 */
#include "kit/input.hpp"

#include "kit/context.hpp"

namespace tarnwick::ui::kit {

bool mods_match(Mods wanted) {
    const ImGuiIO& io = ImGui::GetIO();
    // Command is compared both ways: with only k_shift wanted, Shift+key matches but
    // Command+Shift+key does not.
    if (bool(wanted & k_command) != io.KeyCtrl) return false;
    if ((wanted & k_shift) && !io.KeyShift) return false;
    if ((wanted & k_alt) && !io.KeyAlt) return false;
    return true;
}

bool key_pressed(ImGuiKey key, Mods mods) {
    // ImGuiKeyOwner_Any: a press owned without a lock (as Dear ImGui's fields
    // own Enter) still counts; one taken with take_key does not.
    return ImGui::IsKeyPressed(key, ImGuiKeyOwner_Any, ImGuiInputFlags_Repeat) && mods_match(mods);
}

bool take_key(Id owner, ImGuiKey key, Mods mods) {
    IM_ASSERT(owner != 0 && "take_key needs the taking widget's id");
    if (!key_pressed(key, mods)) return false;
    // The lock defeats even the ImGuiKeyOwner_Any test in key_pressed, so a second take_key this
    // frame fails, the same owner's included.
    ImGui::SetKeyOwner(key, owner, ImGuiInputFlags_LockThisFrame);
    return true;
}

bool pointer_pressed() {
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b)
        if (ImGui::IsMouseClicked(b)) return true;
    return false;
}

std::optional<ImVec2> pointer_pos() {
    ImVec2 p = ImGui::GetIO().MousePos;
    if (!ImGui::IsMousePosValid(&p)) return std::nullopt;
    return p;
}

bool pressed_outside(std::initializer_list<ImRect> rects) {
    if (!pointer_pressed()) return false;
    auto p = pointer_pos();
    if (!p) return false;
    for (const ImRect& r : rects)
        if (r.Contains(*p)) return false;
    return true;
}

ImVec2 scroll_delta() {
    const ImGuiIO& io = ImGui::GetIO();
    return {io.MouseWheelH * k_wheel_points, io.MouseWheel * k_wheel_points};
}

double last_scroll_time() { return detail::kit().last_scroll; }

}  // namespace tarnwick::ui::kit
