/*
 * Collects widget entries in the kit's shared context, where the frame being drawn and the last
 * finished one have separate lists.
 */
#include "kit/widget_log.hpp"

#include <array>

#include "kit/context.hpp"

namespace tarnwick::ui::kit {

namespace {
constexpr std::array<std::string_view, 10> k_role_names{"button", "link",      "checkbox", "switch", "text-edit",
                                                        "tab",    "menu-item", "label",    "area",   "other"};
// This checks the count but not the order, which must follow the Role enum because role_name()
// indexes by its value.
static_assert(k_role_names.size() == static_cast<size_t>(Role::Other) + 1);
}  // namespace

std::string_view role_name(Role role) { return k_role_names[static_cast<size_t>(role)]; }

void log_widget(WidgetEntry entry) {
    // A layer set by the caller is kept.
    if (entry.layer == 0)
        if (ImGuiWindow* w = ImGui::GetCurrentWindow()) entry.layer = w->RootWindow->ID;
    detail::kit().log.push_back(std::move(entry));
}

const std::vector<WidgetEntry>& widget_log() { return detail::kit().last_log; }

const std::vector<WidgetEntry>& widget_log_so_far() { return detail::kit().log; }

}  // namespace tarnwick::ui::kit
