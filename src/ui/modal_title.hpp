// The title row of every modal dialog: the title and a close button. The
// dialog decides what closing means.
#pragma once
#include <string_view>

namespace tarnwick::ui {

// True when the close button was clicked this frame.
bool modal_title(std::string_view title);

}  // namespace tarnwick::ui
