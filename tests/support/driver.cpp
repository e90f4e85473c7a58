/*
 * Drives a Dear ImGui screen without a window or renderer. frame() calls screen_ between NewFrame
 * and Render; the input methods queue an event and run a frame so that the screen reacts to it.
 * find() searches the widget log and click() presses the centre of what it finds, so a widget has
 * to be drawn before it can be clicked. Input and lookups first make ctx_ current, because another
 * context may have been selected since.
 */
#include "support/driver.hpp"

#include <imgui_internal.h>

#include "shell/fonts.hpp"
#include "base/repaint.hpp"

namespace tarnwick::test {

using ui::kit::WidgetEntry;

Driver::Driver(ImVec2 size) {
    previous_ = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    // No settings or log file, so no run leaves state behind for the next.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = size;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    shell::add_inter(15.f, 400);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Called to build the font atlas, which no renderer does here and NewFrame needs; the pixels
    // themselves are not used.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    // Repaints asked for by an earlier test are not this one's.
    repaint::take_due(repaint::Clock::time_point::max());
}

Driver::~Driver() {
    ImGui::DestroyContext(ctx_);
    ImGui::SetCurrentContext(previous_);
}

void Driver::frame() {
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    // The extra time counts for one frame only: with a step of 0.02, advance(0.5) makes the next
    // frame 0.52 long and the one after it 0.02 again.
    io.DeltaTime = static_cast<float>(step_ + extra_);
    extra_ = 0;
    ImGui::NewFrame();
    if (screen_) screen_();
    ImGui::Render();
}

void Driver::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

int Driver::settle(int max) {
    repaint::take_due(repaint::Clock::time_point::max());
    int n = 0;
    while (n < max) {
        frame();
        ++n;
        // Taking everything up to the latest possible time also catches repaints planned for
        // later. If the third frame is the first to ask for none, the result is 3; a result of
        // `max` can mean the screen is still moving.
        if (!repaint::take_due(repaint::Clock::time_point::max())) break;
    }
    return n;
}

void Driver::advance(double seconds) { extra_ += seconds; }

double Driver::time() const { return ctx_->Time; }

void Driver::move_to(ImVec2 pos) {
    ImGui::SetCurrentContext(ctx_);
    ImGui::GetIO().AddMousePosEvent(pos.x, pos.y);
    frame();
}

void Driver::mouse_down(int button) {
    ImGui::SetCurrentContext(ctx_);
    ImGui::GetIO().AddMouseButtonEvent(button, true);
    frame();
}

void Driver::mouse_up(int button) {
    ImGui::SetCurrentContext(ctx_);
    ImGui::GetIO().AddMouseButtonEvent(button, false);
    frame();
}

void Driver::press_at(ImVec2 pos, int button) {
    // Position, press and release each get a frame, so the widget is hovered before the button
    // goes down.
    move_to(pos);
    mouse_down(button);
    mouse_up(button);
}

void Driver::wheel(float notches, ImVec2 at) {
    move_to(at);
    wheel(notches);
}

void Driver::wheel(float notches) {
    ImGui::SetCurrentContext(ctx_);
    ImGui::GetIO().AddMouseWheelEvent(0.f, notches);
    frame();
}

bool Driver::click(std::string_view label) {
    const WidgetEntry* e = find(label);
    if (!e) return false;
    // The centre is worked out before any frame runs, as `e` points into a log that drawing may
    // change.
    press_at(e->rect.GetCenter());
    return true;
}

bool Driver::click(ui::kit::Id id) {
    const WidgetEntry* e = find(id);
    if (!e) return false;
    press_at(e->rect.GetCenter());
    return true;
}

void Driver::set_mods(ui::kit::Mods mods, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    if (mods & ui::kit::k_command) io.AddKeyEvent(ImGuiMod_Ctrl, down);
    if (mods & ui::kit::k_shift) io.AddKeyEvent(ImGuiMod_Shift, down);
    if (mods & ui::kit::k_alt) io.AddKeyEvent(ImGuiMod_Alt, down);
}

void Driver::press(ImGuiKey key, ui::kit::Mods mods) {
    ImGui::SetCurrentContext(ctx_);
    // Modifiers go down before the key and up after it, so the shortcut is seen whole; the second
    // frame lets the screen see the release.
    set_mods(mods, true);
    ImGui::GetIO().AddKeyEvent(key, true);
    frame();
    ImGui::GetIO().AddKeyEvent(key, false);
    set_mods(mods, false);
    frame();
}

void Driver::type_text(std::string_view utf8) {
    ImGui::SetCurrentContext(ctx_);
    ImGui::GetIO().AddInputCharactersUTF8(std::string(utf8).c_str());
    frame();
}

const WidgetEntry* Driver::find(std::string_view label) const {
    ImGui::SetCurrentContext(ctx_);
    // The first entry wins when labels repeat. Use the pointer before the next frame.
    for (const auto& e : ui::kit::widget_log())
        if (e.label == label) return &e;
    return nullptr;
}

const WidgetEntry* Driver::find(ui::kit::Id id) const {
    ImGui::SetCurrentContext(ctx_);
    for (const auto& e : ui::kit::widget_log())
        if (e.id == id) return &e;
    return nullptr;
}

}  // namespace tarnwick::test
