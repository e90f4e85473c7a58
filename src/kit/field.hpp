// The framed single-line text field of forms and search boxes: background,
// border and focus ring painted here, the text edit (editor.hpp) inside.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "icons/icon.hpp"
#include "kit/editor.hpp"
#include "kit/id.hpp"

namespace tarnwick::ui::kit {

// A field over the available width, `height` high, editing `text` under
// `id`. With `keep_focus` Enter leaves the focus in the field (see
// entered()); without it Enter ends editing.
EditResponse field_with(Id id, std::string& text, std::string_view hint, float height,
                        std::optional<icons::Icon> icon = std::nullopt, float radius = 12, bool password = false,
                        bool keep_focus = false);

// The text size a field of `height` uses: 15 from 44 points up, else 14.
float field_font_size(float height);

// For the task editors: the field `id` keeps its place in view. Changes
// nothing that is drawn.
void reveal_focused(Id id);

}  // namespace tarnwick::ui::kit
