// The Contacts card body: heading, the "My contacts" / "Find people"
// switch, the filter or search field, the scrolling list, and then the one
// action the list recorded.
#include <array>

#include "app/app.hpp"
#include "ui/home/contacts_card.hpp"
#include "ui/home/home.hpp"
#include "kit/cards.hpp"
#include "kit/field.hpp"
#include "kit/layout.hpp"
#include "kit/scroll.hpp"
#include "kit/segmented.hpp"

namespace tarnwick::ui::home {

// The list only records into `act`; the action runs last, when the list and both style pushes are
// closed, so nothing it changes can disturb rows still being drawn.
void contacts(app::App& app) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    kit::space(4);
    kit::card_heading(icons::Icon::Users, "Contacts");
    kit::space(14);
    // The count of incoming requests stays on the first segment in both modes.
    const std::array<kit::Segment, 2> segments{
        kit::Segment{"My contacts", static_cast<long>(incoming_requests(app.contact_rows))},
        kit::Segment{"Find people"}};
    // A choice also drops an open nickname edit, together with its unsaved text.
    if (auto clicked = kit::segmented(segments, app.find_mode ? 1 : 0, 36, 13)) {
        app.find_mode = *clicked == 1;
        app.nickname_edit.reset();
    }
    kit::space(14);
    if (app.find_mode) {
        kit::field_with(kit::id_of("contact-find"), app.find_query, "Name, @username or email", 42,
                        icons::Icon::Search, 12);
        // Runs each frame in this mode, after the field, so it sees the text as typed in this
        // frame.
        app.maybe_contact_search();
    } else {
        kit::field_with(kit::id_of("contact-filter"), app.contact_filter, "Filter your contacts", 42,
                        icons::Icon::Search, 12);
    }
    kit::space(14);
    Act act;
    kit::begin_scroll(kit::id_of("dash-contacts"));
    // Rows stand 2 apart; this inner spacing is popped before the scroll area ends.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 2});
    if (app.find_mode)
        people_list(app, act);
    else
        my_contacts(app, act);
    ImGui::PopStyleVar();
    kit::end_scroll();
    ImGui::PopStyleVar();
    carry_out(app, act);
}

}  // namespace tarnwick::ui::home
