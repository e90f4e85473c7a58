// Where the dashboard puts its top bar, phone switch and cards for the
// area it is given: one card with a switch below 760 points, two columns up
// to 1180 points, three above. Pure arithmetic, so tests can read it.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <optional>

#include "app/types.hpp"

namespace tarnwick::ui::home {

enum class Columns { Phone, Two, Three };

// Phone below 760, three above 1180, else two (760 and 1180 are two).
Columns columns_for(float width);

struct Placement {
    Columns columns = Columns::Two;
    float margin = 20;
    ImRect bar;
    std::optional<ImRect> nav;  // the phone switch
    // The cards shown; in the phone layout only the one of the chosen tab.
    std::optional<ImRect> conversations, rooms, contacts;
};

// The placement in `area` for `conversations` conversations (it sizes the
// Conversations card of the two-column layout) and the phone layout's tab.
Placement place(const ImRect& area, std::size_t conversations, app::HomeTab tab);

}  // namespace tarnwick::ui::home
