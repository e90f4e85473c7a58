// The page frame: the header card with "Back" and the title, the body card
// with its scroll area, and the order of the sections inside it.
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "kit/buttons.hpp"
#include "kit/cards.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/scroll.hpp"
#include "ui/sign_in/login_cards.hpp"
#include "ui/settings/settings.hpp"

namespace tarnwick::ui::account {
namespace {

constexpr float k_header_height = 60;

void header(app::App& app, const ImRect& card) {
    const theme::Palette& p = theme::active();
    kit::card_bg(ImGui::GetWindowDrawList(), card);
    // Inset at the sides only; the row inside gets the card's full height to place its items in.
    const ImRect inside({card.Min.x + 14, card.Min.y}, {card.Max.x - 14, card.Max.y});
    kit::begin_region(kit::id_of("settings-header"), inside);
    kit::begin_row(kit::id_of("settings-header-row"), kit::RowLayout::LeftToRight, {14, inside.GetHeight()});
    if (kit::secondary(icons::Icon::Back, "Back", false, 36, 0, p.text).clicked) {
        // Clearing loaded makes the next opening fill the form afresh through open_settings(), so
        // unsaved edits are dropped. The body is still drawn after this in the same frame, with
        // the form's present contents.
        app.settings_open = false;
        app.profile_form.loaded = false;
    }
    kit::label("Profile & settings", p.text, 17, 700);
    kit::end_row();
    kit::end_region();
}

void between_sections() {
    kit::space(22);
    kit::rule();
    kit::space(18);
}

void content(app::App& app, app::Context& ctx) {
    profile_section(app);
    between_sections();
    section_heading(icons::Icon::Palette, "Appearance");
    kit::label("Applies on every device you sign in on.", theme::active().text_muted, 13.5f);
    kit::space(12);
    theme_picker(app, ctx);
    between_sections();
    account_section(app);
    between_sections();
    computer_section(app);
    // Only the narrow layout offers signing out here. The page is closed first, so it is not left
    // open for the next sign-in.
    if (app.narrow) {
        between_sections();
        if (kit::danger("Sign out", true, 44, kit::available().x).clicked) {
            app.settings_open = false;
            app.sign_out();
        }
    }
    between_sections();
    legal_links(app);
    kit::space(6);
}

void body(app::App& app, app::Context& ctx, const ImRect& card, float inner) {
    kit::card_bg(ImGui::GetWindowDrawList(), card);
    ImRect inside = card;
    inside.Expand(-2);
    kit::begin_region(kit::id_of("settings-body"), inside);
    kit::begin_scroll(kit::id_of("settings-page"));
    // With no vertical item spacing, the gaps between items are exactly those given by
    // kit::space(). It has to be popped before the scroll area and region close.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    const float left = ImGui::GetCursorScreenPos().x;
    // In a card 720 wide the region is 716, and with 26 on both sides 664 remain for the content,
    // less whatever the scroll area takes.
    const float width = std::max(0.f, kit::available().x - 2 * inner);
    kit::space(inner);
    kit::begin_column(left + inner, width);
    content(app, ctx);
    kit::end_column();
    ImGui::SetCursorScreenPos({left, ImGui::GetCursorScreenPos().y});
    // Moving the cursor alone does not extend the scrolled content in Dear ImGui, so an item one
    // point wide claims the bottom margin.
    kit::allocate({1, inner});
    ImGui::PopStyleVar();
    kit::end_scroll();
    kit::end_region();
}

}  // namespace

// A wide area of 1000 gives the full 720, one of 600 gives 552, and a narrow one of 360 gives 336.
// Areas smaller than the side margins give 0.
PageMeasures page_measures(float area_width, bool narrow) {
    PageMeasures m;
    m.width = std::max(0.f, std::min(area_width - (narrow ? 24.f : 48.f), 720.f));
    m.margin = narrow ? 10.f : 18.f;
    m.inner = narrow ? 16.f : 26.f;
    return m;
}

void settings_page(app::App& app, app::Context& ctx) {
    // The form is filled before anything reads it, and only once per opening, so typing is not
    // overwritten on later frames.
    if (!app.profile_form.loaded) app.open_settings();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 room = kit::available();
    const PageMeasures m = page_measures(room.x, app.narrow);
    // Rounded so the centred column does not start on half a point: 1001 of room and a width of
    // 720 give an offset of 141 instead of 140.5.
    const float left = at.x + std::round((room.x - m.width) * 0.5f);
    const ImRect head({left, at.y + m.margin}, {left + m.width, at.y + m.margin + k_header_height});
    header(app, head);
    // In an area too low for both cards the body shrinks to no height instead of turning upside
    // down. With the wide margins that happens below 110 points: 18 + 60 + 14 above the card and
    // 18 under it.
    const ImRect card({left, head.Max.y + 14}, {left + m.width, std::max(head.Max.y + 14, at.y + room.y - m.margin)});
    body(app, ctx, card, m.inner);
}

}  // namespace tarnwick::ui::account
