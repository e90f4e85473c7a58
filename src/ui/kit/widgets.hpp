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

#include "ui/kit/avatars.hpp"
#include "ui/kit/badges.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/cards.hpp"
#include "ui/kit/editor.hpp"
#include "ui/kit/field.hpp"
#include "ui/kit/menu_row.hpp"
#include "ui/kit/new_chip.hpp"
#include "ui/kit/segmented.hpp"
#include "ui/kit/shapes.hpp"
#include "ui/kit/text_routines.hpp"
#include "ui/kit/toggles.hpp"
#include "ui/kit/tool_ink.hpp"
