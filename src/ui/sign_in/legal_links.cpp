// The legal links under the cards and on the settings page, and the terms
// row of the sign-up and user-name forms. The pages open in the browser.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "notify/links.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/toggles.hpp"
#include "ui/link.hpp"
#include "ui/sign_in/login_cards.hpp"

#ifndef TARNWICK_IMPRINT_ADDRESS
// Fallback for a build that does not define the address itself.
#define TARNWICK_IMPRINT_ADDRESS "https://tarnwick.example/imprint"
#endif

namespace tarnwick::ui {
namespace {

// Puts one slash between the base address and `page`, so `base_url` is expected to end without
// one.
void open_page(const app::App& app, std::string_view page) {
    notify::open_in_browser(fmt::format("{}/{}", app.config.base_url, page));
}

}  // namespace

std::string_view imprint_address() { return TARNWICK_IMPRINT_ADDRESS; }

// Centres the row by measuring its five pieces first and then padding on the left. The words, size
// and weight measured must match the ones drawn below, or the row sits off centre.
void legal_links(const app::App& app) {
    const theme::Palette& p = theme::active();
    // Starts with the four gaps of 6 between the five items, the same 6 that is given to the row.
    float total = 24;
    for (std::string_view word : {"Privacy notice", "·", "Terms of use", "·", "Imprint"})
        total += theme::layout_cached(theme::job(word, p.text_faint, 12, 400))->width;
    const float width = kit::available().x;
    kit::begin_row(kit::id_of("legal-links"), kit::RowLayout::LeftToRight, {6, 0, width});
    // Rounded to 1/32 of a point; when the row is wider than the space, the padding is zero and
    // the row starts at the left edge.
    kit::space(std::round(std::max((width - total) * 0.5f, 0.f) * 32.f) / 32.f);
    if (link("Privacy notice", 12, p.text_faint)) open_page(app, "privacy");
    kit::label("·", p.text_faint, 12);
    if (link("Terms of use", 12, p.text_faint)) open_page(app, "terms");
    kit::label("·", p.text_faint, 12);
    if (link("Imprint", 12, p.text_faint)) notify::open_in_browser(imprint_address());
    kit::end_row();
}

// The checkbox writes straight into the caller's `accepted`; the two links just open their pages
// and leave it as it was.
void terms_row(const app::App& app, bool& accepted) {
    const theme::Palette& p = theme::active();
    kit::begin_row(kit::id_of("terms-row"), kit::RowLayout::Wrapping, {4});
    kit::checkbox(accepted);
    kit::space(4);
    kit::label("I accept the", p.text_muted, 13);
    if (link("Terms of use", 13, p.accent_text)) open_page(app, "terms");
    kit::label("and have read the", p.text_muted, 13);
    if (link("Privacy notice", 13, p.accent_text)) open_page(app, "privacy");
    kit::end_row();
}

}  // namespace tarnwick::ui
