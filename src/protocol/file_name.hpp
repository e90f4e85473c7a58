// A file name the service sends, made fit to show: a name is any text the
// sender chose, and bidirectional controls in it can reorder what the reader
// sees ("invoice\u202Efdp.exe" reads as "invoiceexe.pdf") while control
// characters break the line it is drawn on.
#pragma once
#include <string>
#include <string_view>

namespace tarnwick::protocol {

// Characters that change the order or direction of the text around them:
// U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069.
bool is_bidi_control(char32_t c);

// C0 and C1 controls, DEL, and the line and paragraph separators.
bool is_control(char32_t c);

// The name to show: bidirectional controls dropped, each control character
// shown as U+FFFD, ill-formed UTF-8 repaired.
std::string shown_file_name(std::string_view name);

// The name without either kind: what a file may be called on disk.
std::string plain_file_name(std::string_view name);

}  // namespace tarnwick::protocol
