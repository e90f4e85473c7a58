// The home screen: the top bar, then the Conversations, Rooms and Contacts
// cards in one, two or three columns by the area's width (placement.hpp);
// in the phone layout one card under a switch between the three lists.
#include <array>
#include <functional>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "ui/home/home.hpp"
#include "ui/home/placement.hpp"
#include "kit/cards.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/segmented.hpp"
#include "kit/shapes.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::ui::home {
namespace {

// The shadow is cast from a copy of the bar moved 8 points down. `window_bg` is filled before
// `nav_bg`, so any transparency in `nav_bg` lets that colour through and not the shadow painted
// beneath.
void bar_background(ImDrawList* dl, const ImRect& bar) {
    const theme::Palette& p = theme::active();
    ImRect moved = bar;
    moved.Translate({0, 8});
    kit::shadow(dl, moved, 16, kit::scaled(p.shadow, 0.7f), 26);
    kit::fill_rect(dl, bar, 16, p.window_bg);
    kit::fill_rect(dl, bar, 16, p.nav_bg);
    kit::stroke_inside(dl, bar, 16, 1, p.border);
}

// The card at `rect` with its body, and an entry in the widget log so the
// placement can be read back.
void card(const char* word, const ImRect& rect, float inset, const std::function<void()>& body) {
    // The same word gives the card its id and its name in the log, so it must differ from card to
    // card.
    const kit::Id id = kit::id_of(word);
    kit::log_widget({id, kit::Role::Area, word, rect, true, false, ""});
    kit::card_at(id, rect, inset, body);
}

// Draws the switch with its counts and applies a click. The dashboard calls it after the cards,
// which were placed by the old `home_tab`, so a newly chosen list first shows in the next frame.
void phone_switch(app::App& app, const ImRect& at) {
    // These count entries, not messages: contacts with 3, 0 and 5 unread messages give 2 for
    // "Chats". A room that is both unread and new counts once, and "Contacts" counts just the
    // pending requests that came in.
    long chats = 0, rooms = 0, requests = 0;
    for (const auto& c : app.contacts) chats += c.unread > 0;
    for (const auto& r : app.rooms) rooms += r.unread || r.is_new;
    for (const auto& c : app.contact_rows) requests += c.status == "pending" && c.direction == "incoming";
    const std::array<kit::Segment, 3> segments{{
        {"Chats", chats, icons::Icon::Message},
        {"Rooms", rooms, icons::Icon::Globe},
        {"Contacts", requests, icons::Icon::Users},
    }};
    // Three places share one order: the segments above, this switch and `k_tabs` below. A tab
    // added or moved in one has to follow in the others, or a click would open a different list
    // from the one named.
    std::size_t selected = 0;
    switch (app.home_tab) {
        case app::HomeTab::Chats: selected = 0; break;
        case app::HomeTab::Rooms: selected = 1; break;
        case app::HomeTab::Contacts: selected = 2; break;
    }
    kit::begin_region(kit::id_of("dash-phone-nav"), at);
    const auto clicked = phone_nav(segments, selected);
    kit::end_region();
    if (!clicked) return;
    static constexpr std::array<app::HomeTab, 3> k_tabs{app::HomeTab::Chats, app::HomeTab::Rooms,
                                                        app::HomeTab::Contacts};
    app.home_tab = k_tabs[*clicked];
    // Choosing "Contacts" also sends a contacts request; the other two tabs just switch.
    if (*clicked == 2) app.net.rest(net::Rest{net::Rest::Contacts{}});
}

}  // namespace

std::optional<std::size_t> phone_nav(std::span<const kit::Segment> segments, std::size_t selected) {
    return kit::segmented(segments, selected, 42, 13);
}

void dashboard(app::App& app) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size = kit::available();
    const ImRect area(at, {at.x + size.x, at.y + size.y});
    // The placement decides which parts exist: each rectangle is optional, and a card or switch
    // without one is not drawn in this frame. In the phone layout `home_tab` is what picks the
    // list.
    const Placement place_of = place(area, app.contacts.size(), app.home_tab);
    const bool phone = place_of.columns == Columns::Phone;
    const float inset = phone ? 18 : 20;
    if (place_of.conversations) card("dash-conversations-card", *place_of.conversations, inset, [&] { conversations(app); });
    if (place_of.rooms) card("dash-rooms-card", *place_of.rooms, inset, [&] { rooms(app); });
    if (place_of.contacts) card("dash-contacts-card", *place_of.contacts, inset, [&] { contacts(app); });
    if (place_of.nav) phone_switch(app, *place_of.nav);

    // Painted before the region opens, so the bar's contents land on top of its background. The
    // region and the log entry use the same rectangle, `place_of.bar`, and the same id.
    bar_background(ImGui::GetWindowDrawList(), place_of.bar);
    kit::log_widget({kit::id_of("dash-topbar"), kit::Role::Area, "dash-topbar", place_of.bar, true, false, ""});
    kit::Frame frame;
    frame.margin = kit::Margin::xy(phone ? 14 : 18, 0);
    kit::begin_region(kit::id_of("dash-topbar"), place_of.bar, frame);
    topbar(app, phone);
    kit::end_region();
}

}  // namespace tarnwick::ui::home
