// The per-frame widget log: every interactive widget drawn in a frame, in
// drawing order, with what a test (or a person reading a log) needs to know
// about it. Dear ImGui has no accessibility tree; this is the oracle the
// headless tests use in its place.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

#include "kit/id.hpp"

namespace tarnwick::ui::kit {

enum class Role { Button, Link, Checkbox, Switch, TextEdit, Tab, MenuItem, Label, Area, Other };

std::string_view role_name(Role role);

struct WidgetEntry {
    Id id = 0;
    Role role = Role::Other;
    std::string label;   // the visible text or hover text ("Retry")
    ImRect rect;         // in screen coordinates of the frame it was drawn in
    bool enabled = true;
    bool focused = false;
    std::string value;   // a field's text, "on"/"off" for toggles, empty otherwise
    ImGuiID layer = 0;   // the top-level window it was drawn in (filled in by log_widget)
};

// Adds an entry to this frame's log (main thread, inside a frame).
void log_widget(WidgetEntry entry);
// The log of the last finished frame (valid until the next frame ends).
const std::vector<WidgetEntry>& widget_log();
// The log of the frame being drawn, so far.
const std::vector<WidgetEntry>& widget_log_so_far();

}  // namespace tarnwick::ui::kit
