// The settings page ("Profile & settings"): a header card with "Back" and a
// scrolling body card with the profile, the appearance (the theme picker),
// the account (data download, deletion) and "On this computer" (two
// switches of the settings file). The page edits `App::profile_form`;
// requests go out through the state's network handle and their answers
// come back to the same form on later frames.
//
// Index, in on-screen order
//   settings_page()               the whole page, in the router's central area
//   PageMeasures, page_measures() column width and margins for an area width
//   label(), hint(), caps_text()  a field's caption, the small text under it, capitals
//   profile_section()             photo, name, user name, e-mail, Save, status
//   section_heading()             icon and capitals opening a section
//   theme_picker()                the five theme tiles
//   ThemeGrid, theme_grid()       the tiles' placement for an available width
//   paint_preview()               one palette's miniature in a tile
//   account_section()             download, delete and the deletion box
//   account_row()                 title, description and a button
//   computer_section()            the two switches
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string_view>

#include "icons/icon.hpp"
#include "theme/palette.hpp"
#include "kit/colour.hpp"

namespace tarnwick::app {
struct App;
class Context;
}  // namespace tarnwick::app

namespace tarnwick::ui {

// A section's opening line: the icon (15 points) and the title in capitals,
// both faint, 8 points apart; then a gap of 10.
void section_heading(icons::Icon icon, std::string_view title);

// The tiles "System", "Midnight", "Light", "Graphite" and "Paper" over the
// available width; a click chooses that theme (after the grid is drawn).
void theme_picker(app::App& app, app::Context& ctx);

// Where the tiles go for an available width.
struct ThemeGrid {
    int columns = 5;
    int rows = 1;
    float tile_width = 0;
    float preview_height = 0;  // 0.62 x the tile width, kept in 46..74
    float height = 0;          // of the whole grid
};
ThemeGrid theme_grid(float available_width);

}  // namespace tarnwick::ui

namespace tarnwick::ui::account {

void settings_page(app::App& app, app::Context& ctx);

struct PageMeasures {
    float width = 0;   // of the column, centred in the area
    float margin = 0;  // above the header card and below the body card
    float inner = 0;   // around the body's scrolled content
};
PageMeasures page_measures(float area_width, bool narrow);

void label(std::string_view text);
void hint(std::string_view text, kit::Rgba colour);
// A line of faint capitals (`kit::caps`) at `size`, as a layout item.
void caps_text(std::string_view text, float size);

void profile_section(app::App& app);
void account_section(app::App& app);
void computer_section(app::App& app);

// One row of the account section: stacked below 460 points of available
// width, else the texts on the left and `button` at the right.
void account_row(std::string_view title, std::string_view description, const std::function<void()>& button);

// One palette's miniature conversation in `rect`; `split` for the halves of
// the "System" tile.
void paint_preview(ImDrawList* dl, const ImRect& rect, const theme::Palette& palette, bool split);

}  // namespace tarnwick::ui::account
