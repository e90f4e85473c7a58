// The frame every signed-out card shares (and the user-name card): a
// centred card in a vertical scroll area over the ambient background, with
// its measures from the area's size; and the small rows the cards share:
// the footer line, the "or" divider and the red and green banners.
// Nothing is kept between frames.
#pragma once
#include <functional>
#include <string_view>

#include "kit/colour.hpp"
#include "kit/id.hpp"

namespace tarnwick::ui {

// The card's measures for an area of `width` x `height` points.
struct CardMeasures {
    bool narrow = false;  // the area is narrower than 640 points
    float width = 0;      // W
    float above = 0;      // space between the area's top and the card
    float side = 0;       // left and right inner margin P
    float top = 0;        // top and bottom inner margin
    float content = 0;    // C = W - 2P
};
CardMeasures card_measures(float width, float height);

// Draws the card in the current area and runs `content` inside it, in a
// column `content width` wide whose items the content centres itself.
void login_card(kit::Id id, const std::function<void(float content_width)>& content);

// The top of a card: the brand tile, then `title` at 24 points, centred.
void card_title(std::string_view title, float width);

// Moves the cursor so that an item `item_width` wide is centred in the
// current column.
void centre_next(float item_width);

// A label wrapped at `width`, its rows centred, centred in the column.
void centred_text(std::string_view text, kit::Rgba colour, float size, float width, int weight = 400);

// A centred row: `prompt` then the link `link`; true when the link was clicked.
bool footer_line(std::string_view prompt, std::string_view link, float width);

// The "or" between two short rules, `width` wide.
void or_divider(float width);

// A box over the available width holding `text` wrapped in `ink`, at
// `weight` (the settings page's status is set at 500).
void banner(std::string_view text, kit::Rgba fill, kit::Rgba ink, int weight = 400);

}  // namespace tarnwick::ui
