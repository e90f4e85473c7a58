// "Invite": someone found by name, @username or e-mail, or any e-mail
// address typed in full.
#include <fmt/format.h>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "protocol/ids.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "ui/conversation/pictures.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/dialogs/modal.hpp"
#include "kit/avatars.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/overlay.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui {
namespace {

// The leading "@" makes `invite_target` read the result as a user name and not as an e-mail
// address. A hit with neither a user name nor an address gives nothing, and clicking it has no
// effect.
std::optional<std::string> hit_target(const protocol::UserSearchHit& hit) {
    if (hit.username && !hit.username->empty()) return "@" + *hit.username;
    if (hit.email && !hit.email->empty()) return *hit.email;
    return std::nullopt;
}

bool hit_row(app::App& app, const protocol::UserSearchHit& hit) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({kit::available().x, 50});
    const kit::Response resp = kit::interact(kit::id_of(kit::id_of("invite-hit"), std::to_string(hit.id)), r,
                                             kit::Sense::Click, {kit::Role::Button, hit.name});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    kit::fill_rect(dl, r, 12, resp.hovered ? p.control_hover_bg : p.control_bg);
    kit::stroke_inside(dl, r, 12, 1, p.border);
    const float cy = r.GetCenter().y;
    std::optional<std::string_view> photo;
    if (hit.photo_url) photo = *hit.photo_url;
    // The avatar is 30 points square and starts 12 from the left edge, so it ends at 42 and the
    // name begins another 12 further on.
    kit::paint_avatar(chat::avatar_pictures(app), dl, ImRect({r.Min.x + 12, cy - 15}, {r.Min.x + 42, cy + 15}),
                      fmt::format("db-{}", hit.id), hit.name, photo);
    const float x = r.Min.x + 54;
    const std::string name = kit::fit(hit.name, 14.5f, 600, r.Max.x - x - 12);
    const theme::Rect drawn = theme::paint_text(dl, theme::LEFT_CENTER, name, p.text, {x, cy}, 14.5f, 600);
    std::string second;
    if (hit.username && !hit.username->empty()) second = "@" + *hit.username;
    else if (hit.email) second = *hit.email;
    const float start = drawn.x1 + 7;
    // The second text gets what the name leaves over. In a row 300 wide, a name ending at 150
    // leaves 131 points from 157 on; one that fills its 234 ends at 288, and the second text is
    // dropped.
    if (!second.empty() && start < r.Max.x - 20)
        theme::paint_text(dl, theme::LEFT_CENTER, kit::fit(second, 12.5f, 400, r.Max.x - 12 - start), p.text_faint,
                          {start, cy + 1}, 12.5f, 400);
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

}  // namespace

namespace dialogs {

// The first "@" decides. At index 0, or absent, the text is taken as a user name, so "@@kim" is
// checked as "kim". Anywhere later it counts as an e-mail address with no further check. Nothing
// is trimmed here; `body` trims typed text beforehand.
InviteTarget invite_target(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at != std::string_view::npos && at > 0) return {InviteTarget::Kind::Email, std::string(text)};
    std::string_view name = text;
    while (!name.empty() && name.front() == '@') name.remove_prefix(1);
    if (protocol::username_shape_ok(name)) return {InviteTarget::Kind::Username, std::string(name)};
    return {InviteTarget::Kind::Invalid, {}};
}

}  // namespace dialogs

namespace invite_dialog {

void body(float width, app::App& app, std::optional<std::string>& target) {
    const theme::Palette& p = theme::active();
    dialogs::title("Invite");
    kit::space(8);
    kit::wrapped_label("Search by name, @username or email \xE2\x80\x94 or type any email to invite someone new.",
                       p.text_muted, 13.5f, width);
    kit::space(14);
    const kit::Id field = kit::id_of("invite-field");
    // An empty field takes the focus back every frame; once it holds text, the focus may move
    // elsewhere.
    if (!kit::has_focus(field) && app.invite_query.empty()) kit::request_focus(field);
    const auto typed = kit::field_with(field, app.invite_query, "Name, @username or email", 46);
    // The search call follows the field, so it works with the text as edited in this frame.
    app.maybe_invite_search();
    // The rows are drawn from a copy, so the loop does not depend on `app.invite_hits` staying
    // unchanged.
    const std::vector<protocol::UserSearchHit> hits = app.invite_hits;
    if (!hits.empty()) {
        kit::space(8);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 6});
        for (const auto& hit : hits)
            if (hit_row(app, hit))
                if (auto t = hit_target(hit)) target = *t;
        ImGui::PopStyleVar();
    }
    kit::space(18);
    const std::string q = app::trimmed(app.invite_query);
    // `buttons` has to come first in the condition: after a true `typed.submitted` it would be
    // skipped, and the button row would vanish for that frame. The last test keeps Enter in an
    // empty field from inviting. If a hit was clicked in the same frame, the typed text wins.
    if ((dialogs::buttons("Invite", dialogs::Action::Primary, !q.empty()) || typed.submitted) && !q.empty())
        target = q;
}

}  // namespace invite_dialog
}  // namespace tarnwick::ui
