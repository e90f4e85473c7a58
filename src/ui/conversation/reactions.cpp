/*
 * Lays out a message's reactions as chips, then for each chip takes input, paints it if visible,
 * offers the floating list and passes a click on to the app. All chips share one floating list, so
 * a remembered owner key says which chip it belongs to from one frame to the next. The size and
 * place functions are pure and are worked out before the list is drawn, which lets it open at its
 * final rectangle.
 */
#include "ui/conversation/reactions.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "rich/layout.hpp"
#include "theme/palette.hpp"
#include "theme/text_paint.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/pictures.hpp"
#include "ui/conversation/row_parts.hpp"
#include "kit/flow.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/panels.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::chat {
namespace {

constexpr float k_name_line = 19.575f;
constexpr std::size_t k_tip_rows = 10;

theme::Rect square(ImVec2 min, float side) { return {min.x, min.y, min.x + side, min.y + side}; }

// The floating list for the chip `owner`, shown while the chip is hovered
// or the pointer is on the list itself.
void reaction_tip(app::App& app, std::int64_t owner, const ImRect& chip, bool chip_hovered,
                  const protocol::Reaction& reaction) {
    // One id serves the lists of all chips; the owner stored under it keeps a chip from taking
    // another chip's list for its own.
    const kit::Id tip = kit::id_of("reaction-tip");
    const kit::Id owner_id = kit::id_of(tip, "owner");
    const bool mine_last = kit::recall<std::int64_t>(owner_id) == owner;
    const auto last = kit::area_rect(tip);
    // Last frame's rectangle is tested, because this frame's is not known yet. It counts only for
    // the owner, otherwise every chip would keep the list open while the pointer is on it.
    const bool over_tip = mine_last && last && last->Contains(ImGui::GetIO().MousePos);
    if (!chip_hovered && !over_tip) {
        // Only the owner clears the record; the other chips also come through here each frame and
        // must leave it alone.
        if (mine_last) kit::forget(owner_id);
        return;
    }
    std::vector<std::string> names;
    for (const auto& id : reaction.user_ids) names.push_back(app.display_name_of(id));
    if (names.empty()) return;
    kit::remember<std::int64_t>(owner_id, owner);
    const theme::Palette& p = theme::active();
    const ImVec2 size = reaction_tip_size(names);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const ImRect content(vp->WorkPos, {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y});
    const ImVec2 at = reaction_tip_place(chip, size, content);
    // Input only once the pointer is on it, so that it never takes the chip's.
    kit::begin_area_sized(tip, at, size, {}, over_tip);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImRect body(at, {at.x + size.x, at.y + size.y});
    {
        // The shadow spreads past the list's own rectangle, hence the wider clip for this block.
        kit::Clip all(dl, content, false);
        ImRect s = body;
        s.Translate({0, 8});
        kit::shadow(dl, s, 12, kit::scaled(p.shadow, 0.7f), 26);
    }
    kit::fill_rect(dl, body, 12, p.popup_bg);
    kit::stroke_inside(dl, body, 12, 1, p.border_strong);
    const float cx = body.GetCenter().x;
    rich::emoji_text(emoji_pictures(app), dl, square({cx - 11, at.y + 8}, 22), reaction.emoji);
    // The head of the list: the emoji starts 8 down and is 22 high, ending at 30, and the names
    // begin at 35. With the 8 allocated after them this makes the 43 that the size function adds
    // to the rows.
    kit::allocate({size.x, 35});
    kit::ScrollOptions options;
    // Must use the same row cap and line height as the size function, or the names would not fill
    // the space kept for them. Ten rows give 195.75; further names are reached by scrolling.
    options.max_height = static_cast<float>(std::min(names.size(), k_tip_rows)) * k_name_line;
    options.shrink = true;
    // The owner is part of the id, so each chip's list has a scroll area of its own.
    kit::begin_scroll(kit::id_of(tip, "names", owner), options);
    for (const auto& name : names) {
        // The width was chosen as the widest name plus 24, so a name is shortened only when the
        // upper limit of 220 applied, that is when it is wider than 196.
        const std::string shown = kit::fit(name, 13.5f, 400, size.x - 24);
        const ImRect line = kit::allocate({size.x, k_name_line});
        kit::interact(kit::id_of(tip, "name", message_key(name)), line, kit::Sense::Hover,
                      {kit::Role::Label, shown});
        theme::paint_text(ImGui::GetWindowDrawList(), theme::CENTER_CENTER, shown, p.text_muted,
                          line.GetCenter(), 13.5f, 400);
    }
    kit::end_scroll();
    kit::allocate({size.x, 8});
    kit::end_area();
}

}  // namespace

// Three names, the widest 30, give 30 + 24 = 54, raised to 60, by 3 * 19.575 + 43 = 101.725. The
// text size and weight must match those used to draw the names.
ImVec2 reaction_tip_size(const std::vector<std::string>& names) {
    float widest = 0;
    for (const auto& n : names) widest = std::max(widest, text_galley(n, theme::WHITE, 13.5f, 400)->width);
    const float w = std::clamp(widest + 24, 60.f, 220.f);
    const float rows = static_cast<float>(std::min(names.size(), k_tip_rows));
    return {w, rows * k_name_line + 35 + 8};
}

// For a chip whose top is at 100 and a list 101.725 high, the top would be -9.725; with content
// starting at 0 that is less than 6, so the list goes 8 below the chip. The upper bound is never
// less than the lower one, even when the content is narrower than the list.
ImVec2 reaction_tip_place(const ImRect& chip, ImVec2 size, const ImRect& content) {
    float top = chip.Min.y - size.y - 8;
    if (top < content.Min.y + 6) top = chip.Max.y + 8;
    const float lo = content.Min.x + 6, hi = std::max(lo, content.Max.x - size.x - 6);
    const float left = std::clamp(chip.GetCenter().x - size.x * 0.5f, lo, hi);
    return {left, top};
}

float reactions(app::App& app, kit::Id list, const app::Msg& msg, float left, float width, float top) {
    std::vector<const protocol::Reaction*> shown;
    // A reaction nobody holds any more gets no chip. The kept pointers refer into the message's
    // own list.
    for (const auto& r : msg.reactions)
        if (!r.user_ids.empty()) shown.push_back(&r);
    if (shown.empty()) return top;
    const theme::Palette& p = theme::active();
    std::vector<std::string> counts;
    std::vector<ImVec2> sizes;
    for (const auto* r : shown) {
        counts.push_back(std::to_string(r->user_ids.size()));
        // The 40 is 9 before the emoji, 18 for it, 4 between and 9 after the count; the painting
        // below uses the same offsets.
        sizes.push_back({text_galley(counts.back(), p.text, 11.5f, 600)->width + 40, 24});
    }
    const float y = top + 4;
    const kit::Flow placed = kit::flow(sizes, left, y, width, {4, 4}, msg.mine);
    const std::int64_t key = message_key(msg.id);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const protocol::Reaction& r = *shown[i];
        const ImRect& chip = placed.rects[i];
        const bool own = std::find(r.user_ids.begin(), r.user_ids.end(), app.my_id) != r.user_ids.end();
        // Message and emoji are mixed into one key, so the same emoji under two messages gives
        // different chips. The key names both the chip's widget and the owner of the floating
        // list.
        const std::int64_t chip_key = key ^ message_key(r.emoji);
        const kit::Response resp =
            kit::interact(kit::id_of(list, "reaction", chip_key), chip, kit::Sense::Click,
                          {kit::Role::Button, r.emoji, own ? counts[i] + " own" : counts[i]});
        // Only the painting is skipped for a chip out of view; its input and its list are still
        // handled.
        if (ImGui::IsRectVisible(chip.Min, chip.Max)) {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            // The user's own mark takes precedence over the hover colour.
            const theme::Rgba fill = own ? p.accent_soft : resp.hovered ? p.control_hover_bg : p.control_bg;
            const theme::Rgba line = own ? kit::scaled(p.accent_line, 0.5f) : p.border;
            kit::fill_rect(dl, chip, kit::k_pill, fill);
            kit::stroke_inside(dl, chip, kit::k_pill, 1, line);
            const float cy = chip.GetCenter().y;
            rich::emoji_text(emoji_pictures(app), dl, square({chip.Min.x + 9, cy - 9}, 18), r.emoji);
            theme::paint_text(dl, theme::LEFT_CENTER, counts[i], own ? p.text : p.text_muted,
                              {chip.Min.x + 9 + 18 + 4, cy}, 11.5f, 600);
        }
        kit::hand_cursor_if_hovered(resp);
        reaction_tip(app, chip_key, chip, resp.hovered, r);
        if (resp.clicked) app.toggle_reaction(msg.id, r.emoji);
    }
    return y + placed.height;
}

}  // namespace tarnwick::ui::chat
