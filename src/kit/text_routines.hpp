// Text routines shared by the screens: capitals for small headings, fitting a
// text into a width with "…", the short time of list rows and the product
// word. Texts are measured through the theme's layout; nothing is kept.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "theme/color.hpp"
#include "theme/text_layout.hpp"

namespace tarnwick::ui::kit {

// The text upper-cased, weight 700, letter spacing 0.1 x size.
theme::LayoutJob caps(std::string_view text, theme::Rgba color, float size);

// The text unchanged when it fits `max_width`; else the longest prefix (by
// characters, found by halving) that fits with "…" appended, its trailing
// white space removed; "…" alone when not one character fits.
std::string fit(std::string_view text, float size, int weight, float max_width);
std::string fit_with(theme::TextMetrics& metrics, std::string_view text, float size, int weight, float max_width);

// The time column of list rows for an RFC 3339 timestamp: "%H:%M" today,
// the weekday ("Mon") one to six days back, else "Mar 5" (also for a future
// day). Local time is that of the process's time zone. Empty when the
// timestamp cannot be read.
std::string list_time(std::string_view timestamp);
std::string list_time_at(std::string_view timestamp, std::chrono::system_clock::time_point now);

// The product word: one section per letter at weight 800, letter spacing
// -0.02 x size, coloured along the accent gradient.
theme::LayoutJob brand_word_job(float size);
// Allocates the word's size in the current window (hover only) and paints it
// there; returns the allocated rectangle.
theme::Rect brand_word(float size);

}  // namespace tarnwick::ui::kit
