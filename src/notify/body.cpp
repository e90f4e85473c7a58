/*
 * Repairs text to valid UTF-8 and cuts a body by characters; the cut steps from one character to
 * the next, which needs the repair done first.
 */
#include "notify/body.hpp"

#include <glib.h>

namespace tarnwick::notify {

std::string valid_text(std::string_view text) {
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(fixed);
    g_free(fixed);
    return out;
}

std::string cut_body(std::string_view body) {
    std::string text = valid_text(body);
    const char* p = text.c_str();
    const char* end = p + text.size();
    bool blank = true;
    for (std::size_t n = 0; p < end && n < max_body_chars; ++n) {
        if (!g_unichar_isspace(g_utf8_get_char(p))) blank = false;
        p = g_utf8_next_char(p);
    }
    // An empty body skips the loop and counts as blank; text after the first 140 characters is not
    // considered.
    if (blank) return "Sent an attachment";
    text.resize(static_cast<std::size_t>(p - text.c_str()));
    return text;
}

}  // namespace tarnwick::notify
