// The small widgets the task screens share: the progress bar, the round
// status check box, chips, the quiet icon button, a row's bin, the stuck
// note and the compact text field. Each takes its place in the current
// layout (kit/layout.hpp), paints in the active palette and keeps nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "icons/icon.hpp"
#include "protocol/task_records.hpp"
#include "kit/colour.hpp"
#include "kit/editor.hpp"
#include "kit/interact.hpp"

namespace tarnwick::tasks {

namespace kit = ui::kit;

// The id of a task screen's widget made from a word and a record's id
// (("rename-list", list id)).
kit::Id pair_id(std::string_view word, std::int64_t key);

// A 4-point bar over the available width: done tasks in the accent
// gradient from the left, stuck ones in the warning colour after them.
void progress(const std::vector<protocol::TaskItem>& items);

// The round check box of a task with this status, `size` square. The widget
// log names it `label` (the task's text) with the status as its value.
kit::Response check(kit::Id id, std::string_view status, float size, std::string_view label);

// A pill 28 points high: icon and text in `ink` on `fill`, outlined when asked.
kit::Response chip(kit::Id id, icons::Icon icon, std::string_view text, kit::Rgba fill, kit::Rgba ink, bool outlined);

// A 28-point square icon button, quiet until hovered; `danger` turns it red.
kit::Response icon_button(kit::Id id, icons::Icon icon, bool danger, std::string_view hover);

// A bin as wide and high as `size`, its icon near the top ("Delete").
kit::Response row_bin(kit::Id id, ImVec2 size);

// The note of a stuck task, with the warning bar along its left edge.
void note_box(std::string_view note);

// A single-line field `width` wide and 34 points high.
kit::EditResponse small_field(kit::Id id, std::string& text, std::string_view hint, float width);

}  // namespace tarnwick::tasks
