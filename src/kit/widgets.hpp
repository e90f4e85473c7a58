// The widget kit in one include, on top of the toolkit layer (toolkit.hpp).
// What each header holds:
//
//   buttons.hpp     primary(), secondary(), danger() and their sizing rules
//   field.hpp       field_with(): the framed single-line field; reveal_focused()
//   editor.hpp      edit_text(): the one editor of every field; entered(); the stored cursor
//   text_edit.hpp   TextEdit: the editing model (clusters, undo), without Dear ImGui
//   toggles.hpp     switch_(), checkbox()
//   segmented.hpp   segmented(): the tab strip
//   menu_row.hpp    menu_row(): an entry of a popup menu
//   tool_ink.hpp    tool_ink(): the headers' icon button with label and badge
//   badges.hpp      badge texts, pill_count()
//   cards.hpp       card_bg(), card_at(), card_heading(), rule(), text_line()
//   avatars.hpp     round_image(), paint_initials(), paint_avatar(), the colour hash
//   new_chip.hpp    paint_new_chip()
//   shapes.hpp      the kit's painters: strokes inside/outside, shadows, the accent fill
//   text_routines.hpp  caps(), fit(), list_time(), brand_word()
//
// In `ui`: brand_tile.hpp, modal_title.hpp, link.hpp (link(), round_button()),
// splash.hpp (opening(), draw_splash()).
//
// Main thread only, inside a frame. Colours come from the active palette at
// the moment of painting; no widget keeps state beyond the toolkit's per-id
// memory and the editor's cursor under the field's id.
#pragma once

#include "kit/avatars.hpp"
#include "kit/badges.hpp"
#include "kit/buttons.hpp"
#include "kit/cards.hpp"
#include "kit/editor.hpp"
#include "kit/field.hpp"
#include "kit/menu_row.hpp"
#include "kit/new_chip.hpp"
#include "kit/segmented.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"
#include "kit/toggles.hpp"
#include "kit/tool_ink.hpp"
