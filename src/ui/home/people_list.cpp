// "Find people": the results of the user search, each with its relation to
// the user and the buttons that relation allows.
#include <fmt/format.h>

#include "app/app.hpp"
#include "base/utf8.hpp"
#include "theme/palette.hpp"
#include "ui/home/contact_rows.hpp"
#include "ui/home/contacts_card.hpp"
#include "ui/home/home.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"

namespace tarnwick::ui::home {
namespace {

enum class Relation { None, Contact, Asked, Sent };

// No row means no relation. The order matters: whatever is neither accepted nor an incoming
// request ends up as `Sent`, whatever its status says.
Relation relation(const protocol::ContactRow* row) {
    if (!row) return Relation::None;
    if (row->status == "accepted") return Relation::Contact;
    if (is_incoming_request(*row)) return Relation::Asked;
    return Relation::Sent;
}

void hit_row(app::App& app, const protocol::UserSearchHit& hit, Act& act) {
    const theme::Palette& p = theme::active();
    const protocol::ContactRow* row = relation_of(app.contact_rows, hit.id);
    const Relation rel = relation(row);
    RowLook look{hit.id, hit.name, hit.name, hit.photo_url, "", p.text_faint, hit.username};
    look.clickable = true;
    switch (rel) {
        case Relation::None:
            look.buttons.push_back({"request", icons::Icon::UserPlus, false, "Send contact request"});
            break;
        case Relation::Contact:
            look.status = "In your contacts";
            look.status_colour = p.success;
            break;
        case Relation::Asked:
            look.status = "Wants to connect";
            look.buttons.push_back({"accept", icons::Icon::Check, true, "Accept"});
            break;
        case Relation::Sent: look.status = "Request sent"; break;
    }
    // Added last for every relation, so its index is always the size less one: 1 after "request"
    // or "accept", 0 when it is the only button. The test below depends on this, so new buttons
    // belong before it.
    look.buttons.push_back({"message", icons::Icon::Message, false, "Send message"});
    const RowClick c = contact_row(app, look);
    const Act::Message message{hit.name, "", hit.photo_url, hit.id};
    // A click on the row does the same as the message button. An empty `c.button` never equals an
    // index, so no click means no act.
    if (c.row || c.button == look.buttons.size() - 1) {
        act.kind = message;
    } else if (c.button) {
        // Only the button before "message" can get here, and just `None` and `Asked` have one. For
        // `Asked`, `row` can't be null, since `relation` returns `None` for a null row.
        if (rel == Relation::None) act.kind = Act::Request{hit.name, hit.id};
        if (rel == Relation::Asked) act.kind = Act::Accept{row->id};
    }
}

}  // namespace

void people_list(app::App& app, Act& act) {
    const theme::Palette& p = theme::active();
    const std::string needle = bare_query(app.find_query);
    // Counts characters, not bytes: "é" takes two bytes in UTF-8 but is still one character, so
    // the hint stays. Results are listed from two characters on.
    if (utf8::count(needle) <= 1) {
        empty(icons::Icon::Search, "Find people",
              "Search everyone on Tarnwick by name, @username or email.");
        return;
    }
    if (app.find_hits.empty()) {
        kit::space(6);
        kit::wrapped_label(fmt::format("Nobody found for “{}”.", needle), p.text_faint, 13.5f, kit::available().x);
        return;
    }
    group_label("People", static_cast<long>(app.find_hits.size()));
    // The caption above counts all the hits, including those skipped here because they are out of
    // view.
    for (const auto& hit : app.find_hits)
        if (!skip_unseen_row()) hit_row(app, hit, act);
}

}  // namespace tarnwick::ui::home
