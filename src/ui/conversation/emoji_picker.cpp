/*
 * Shows the emoji window while `emoji_open` is set and delivers what is picked. Each frame
 * `emoji_picker` places the window, paints its background and calls the body, which lays out the
 * search field, the tabs and one grid per section. A click in a grid travels back up as a return
 * value, and is acted on after the window is closed. The search text, the pending tab jump, the
 * target message and the anchor live in the app state, so other code can open, aim or reset the
 * picker.
 */
#include "ui/conversation/emoji_picker.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "protocol/text_fold.hpp"
#include "rich/layout.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/emoji_search.hpp"
#include "ui/conversation/pictures.hpp"
#include "kit/cards.hpp"
#include "kit/field.hpp"
#include "kit/focus.hpp"
#include "kit/input.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::chat {

// Matched to the catalogue by position: entry i is painted on the tab that jumps to `groups[i]`,
// so the order must follow the catalogue's. A change of length also needs the nines in
// `group_tabs` changed.
const std::array<std::string_view, 9> GROUP_TAB_EMOJI = {
    "\xF0\x9F\x98\x80", "\xF0\x9F\x91\x8B", "\xF0\x9F\x90\xB6", "\xF0\x9F\x8D\x95",         "\xF0\x9F\x9A\x97",
    "\xE2\x9A\xBD",     "\xF0\x9F\x92\xA1", "\xE2\x9D\xA4\xEF\xB8\x8F", "\xF0\x9F\x8F\x81",
};

// Fills five whole rows in the picker's eight columns.
const std::array<std::string_view, 40> FALLBACK_EMOJI = {
    "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x83", "\xF0\x9F\x98\x84", "\xF0\x9F\x98\x81", "\xF0\x9F\x98\x86",
    "\xF0\x9F\x98\x85", "\xF0\x9F\x98\x82", "\xF0\x9F\xA4\xA3", "\xF0\x9F\x99\x82", "\xF0\x9F\x98\x89",
    "\xF0\x9F\x98\x8A", "\xF0\x9F\x98\x87", "\xF0\x9F\x98\x8D", "\xF0\x9F\x98\x98", "\xF0\x9F\x98\x8B",
    "\xF0\x9F\x98\x9C", "\xF0\x9F\xA4\x94", "\xF0\x9F\xA4\xA8", "\xF0\x9F\x98\x90", "\xF0\x9F\x99\x84",
    "\xF0\x9F\x98\x8F", "\xF0\x9F\x98\xAE", "\xF0\x9F\x98\xA2", "\xF0\x9F\x98\xAD", "\xF0\x9F\x98\xA1",
    "\xF0\x9F\x98\xB1", "\xF0\x9F\xA5\xB3", "\xF0\x9F\x98\x8E", "\xF0\x9F\x91\x8D", "\xF0\x9F\x91\x8E",
    "\xF0\x9F\x91\x8F", "\xF0\x9F\x99\x8F", "\xF0\x9F\x91\x8B", "\xF0\x9F\x92\xAA", "\xE2\x9D\xA4\xEF\xB8\x8F",
    "\xF0\x9F\x94\xA5", "\xF0\x9F\x8E\x89", "\xE2\x9C\x85",     "\xF0\x9F\x91\x80", "\xF0\x9F\x92\xAF",
};

namespace {

ImRect rect_of(const app::Rect& r) { return {{r.min_x, r.min_y}, {r.max_x, r.max_y}}; }

// The work area of the main viewport, which leaves out space taken by main menu bars and the like.
ImRect content_rect() {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    return {vp->WorkPos, {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y}};
}

// Changes just the bytes A to Z, so multi-byte UTF-8 characters pass through whole; accented
// capitals keep their case.
std::string lower_ascii(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

void heading(std::string_view text) { kit::label(text, theme::active().text_faint, 11.5f, 600); }

void group_tabs(app::App& app, const protocol::EmojiData& catalogue) {
    const theme::Palette& p = theme::active();
    // A ninth of the width even when there are fewer groups, rounded down so the row cannot
    // overflow: 304 points give tabs of 33, 297 in all.
    const float tab_w = std::floor(kit::available().x / 9);
    kit::begin_row(kit::id_of("emoji-tabs"), kit::RowLayout::LeftToRight, {0, 30});
    const std::size_t n = std::min<std::size_t>(9, catalogue.groups.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ImRect r = kit::row_item({tab_w, 30});
        const kit::Response resp = kit::interact(kit::id_of(kit::id_of("emoji-tabs"), "tab", static_cast<std::int64_t>(i)), r,
                                                 kit::Sense::Click, {kit::Role::Tab, catalogue.groups[i]});
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (resp.hovered) {
            ImRect h = r;
            h.Expand(-1);
            kit::fill_rect(dl, h, 8, p.control_hover_bg);
        }
        const ImVec2 c = r.GetCenter();
        rich::emoji_text(emoji_pictures(app), dl, {c.x - 10, c.y - 10, c.x + 10, c.y + 10}, GROUP_TAB_EMOJI[i]);
        kit::hand_cursor_if_hovered(resp);
        kit::hover_text(resp, catalogue.groups[i]);
        // Just noted here. The body draws the tabs before it reads the jump, so the list scrolls
        // in the same frame.
        if (resp.clicked) app.emoji_group_jump = i;
    }
    kit::end_row();
}

}  // namespace

PickerPlace emoji_picker_place(const ImRect& anchor, const ImRect& content, bool narrow) {
    if (narrow) {
        // Half the content's height within limits: 800 gives 400, 500 gives 280 and 900 gives 420.
        // The cell then divides the width less the two margins by eight, so 390 points give cells
        // of 46.
        const float h = std::clamp(content.GetHeight() / 2, 280.f, 420.f);
        const float cell = std::floor((content.GetWidth() - 20) / 8);
        return {{{content.Min.x, content.Max.y - h}, {content.Max.x, content.Max.y}}, cell};
    }
    const float lo = content.Min.x + 6;
    // Starts 8 points left of the anchor and keeps 6 points clear of both sides; 330 is the width
    // of 324 plus that gap. The inner `max` keeps the upper bound from falling below the lower one
    // when the content is narrower than 336, which `std::clamp` does not allow.
    const float x = std::clamp(anchor.Min.x - 8, lo, std::max(lo, content.Max.x - 330));
    float y = anchor.Min.y - 390;
    // Above the anchor is preferred: 380 of height and a gap of 10. For an anchor from 300 to 340
    // in content from 0 to 720, that gives -90, so it goes below at 350, then is pulled up to 334
    // to end 6 points above the bottom.
    if (content.Min.y + 6 > y) y = std::min(anchor.Max.y + 10, content.Max.y - 386);
    return {{{x, y}, {x + 324, y + 380}}, 38};
}

std::optional<std::string> emoji_grid(app::App& app, std::string_view salt, const std::vector<std::string>& emoji,
                                      float cell, int columns) {
    const theme::Palette& p = theme::active();
    const std::size_t n = emoji.size();
    const std::size_t cols = static_cast<std::size_t>(std::max(1, columns));
    // Rounds up, so 41 emoji in 8 columns take 6 rows. `cols` is at least 1, which keeps the
    // division valid.
    const std::size_t rows = (n + cols - 1) / cols;
    // Takes the room of the whole grid, also for rows out of view, so the scroll length and the
    // sections below do not shift as cells come into view.
    const ImRect block = kit::allocate({static_cast<float>(cols) * cell, static_cast<float>(rows) * cell});
    const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
    if (rows == 0 || clip.Max.y <= block.Min.y || clip.Min.y >= block.Max.y) return std::nullopt;
    // Rows that touch the clip, counted from the block's top: with cells of 38 and a clip from 100
    // to 300 below that top, first is 2 and last is 8, so rows 2 to 7 are drawn.
    const auto first = static_cast<std::size_t>(std::max(0.f, std::floor((clip.Min.y - block.Min.y) / cell)));
    const auto last = std::min(rows, static_cast<std::size_t>(std::ceil((clip.Max.y - block.Min.y) / cell)));
    // The salt keeps grids apart, since the same cell number occurs in the recent grid and in each
    // group's.
    const kit::Id parent = kit::id_of(ImGui::GetID(salt.data(), salt.data() + salt.size()), "emoji");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    std::optional<std::string> picked;
    for (std::size_t row = first; row < last; ++row)
        for (std::size_t col = 0; col < cols; ++col) {
            const std::size_t k = row * cols + col;
            if (k >= n) break;
            const ImVec2 at{block.Min.x + static_cast<float>(col) * cell, block.Min.y + static_cast<float>(row) * cell};
            const ImRect r(at, {at.x + cell, at.y + cell});
            const kit::Response resp = kit::interact(kit::id_of(parent, "cell", static_cast<std::int64_t>(k)), r,
                                                     kit::Sense::Click, {kit::Role::Button, emoji[k]});
            if (resp.hovered) {
                ImRect h = r;
                h.Expand(-1);
                kit::fill_rect(dl, h, 8, p.control_hover_bg);
            }
            const float half = cell * 0.35f;
            const ImVec2 c = r.GetCenter();
            rich::emoji_text(emoji_pictures(app), dl, {c.x - half, c.y - half, c.x + half, c.y + half}, emoji[k]);
            kit::hand_cursor_if_hovered(resp);
            if (resp.clicked) picked = emoji[k];
        }
    return picked;
}

std::optional<std::string> emoji_picker_body(app::App& app, bool narrow, float width, float height, int columns,
                                             float cell, const protocol::EmojiData* catalogue) {
    const theme::Palette& p = theme::active();
    const float inner_w = width - 20, inner_h = height - 20;
    kit::begin_column(ImGui::GetCursorScreenPos().x, inner_w);
    // Each pushed spacing must be popped in reverse order: the inner one before `end_scroll`, this
    // one before `end_column`.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 6});
    const float top = ImGui::GetCursorScreenPos().y;
    std::optional<std::string> picked;
    if (!catalogue) {
        const std::vector<std::string> fallback(FALLBACK_EMOJI.begin(), FALLBACK_EMOJI.end());
        picked = emoji_grid(app, "quick", fallback, cell, columns);
    } else {
        const kit::Id search = kit::id_of("emoji-search");
        kit::field_with(search, app.emoji_query, "Search emoji", 36, icons::Icon::Search, 255);
        // Focus is taken when nothing else has it, so the composer keeps its cursor if the user is
        // typing there. On a narrow window the field waits to be tapped.
        if (!narrow && kit::nothing_focused()) kit::request_focus(search);
        // Trimmed and lowered for matching alone; `emoji_query` keeps what was typed, and a query
        // of blanks counts as browsing.
        const std::string query = lower_ascii(std::string(protocol::trim(app.emoji_query)));
        if (query.empty()) group_tabs(app, *catalogue);
        kit::rule();
        // Emptied as it is read, also during a search, so a tab click scrolls once and does not
        // hold the list in place on later frames.
        const auto jump = std::exchange(app.emoji_group_jump, std::nullopt);
        kit::ScrollOptions options;
        // What is left under the search field, tabs and rule; at least 1 when they use up the
        // height.
        options.max_height = std::max(1.f, inner_h - (ImGui::GetCursorScreenPos().y - top));
        // Browsing and searching get ids of their own, so a search does not begin at the place the
        // groups were scrolled to.
        kit::begin_scroll(kit::id_of(kit::id_of("emoji-body"), query.empty() ? "browse" : "search"), options);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 4});
        // Later grids that return nothing must not wipe out a pick made in an earlier one.
        auto take = [&](std::optional<std::string> pick) {
            if (pick) picked = std::move(pick);
        };
        if (!query.empty()) {
            const auto hits = emoji_search(catalogue->emoji, query);
            if (!hits.empty()) {
                take(emoji_grid(app, "hits", hits, cell, columns));
            } else {
                kit::space(20);
                kit::begin_row(kit::id_of("emoji-none"), kit::RowLayout::Centred);
                kit::label("No emoji found", p.text_faint, 13);
                kit::end_row();
            }
        } else {
            if (!app.config.recent_emoji.empty()) {
                heading("Recently used");
                take(emoji_grid(app, "recent", app.config.recent_emoji, cell, columns));
                kit::space(6);
            }
            std::vector<std::vector<std::string>> groups(catalogue->groups.size());
            // Sorts the catalogue into its groups, keeping its order inside each. An entry whose
            // group number is out of range is left out of browsing, though a search still covers
            // it.
            for (const auto& e : catalogue->emoji)
                if (e.g < groups.size()) groups[e.g].push_back(e.c);
            for (std::size_t i = 0; i < groups.size(); ++i) {
                if (groups[i].empty()) continue;
                const ImVec2 at = ImGui::GetCursorScreenPos();
                heading(catalogue->groups[i]);
                // `at` was taken before the heading was drawn, so the heading itself lands at the
                // top of the view. An empty `jump` equals no index.
                if (jump == i) kit::scroll_to_rect({at, {at.x + 1, at.y + 1}}, kit::Align::Start, false);
                take(emoji_grid(app, catalogue->groups[i], groups[i], cell, columns));
                kit::space(6);
            }
        }
        ImGui::PopStyleVar();
        kit::end_scroll();
    }
    ImGui::PopStyleVar();
    kit::end_column();
    return picked;
}

void emoji_picker(app::App& app) {
    if (!app.emoji_open) return;
    // Asks for the catalogue once, on the first frame it is missing; `emoji_was_open` stops later
    // frames from sending the request again while the answer is on its way.
    if (!app.emoji && !app.emoji_was_open) {
        app.emoji_was_open = true;
        app.net.rest(net::Rest{net::Rest::Emoji{}});
    }
    const theme::Palette& p = theme::active();
    const ImRect anchor = rect_of(app.emoji_anchor);
    const ImRect content = content_rect();
    const PickerPlace place = emoji_picker_place(anchor, content, app.narrow);
    const ImRect r = place.rect;
    kit::Frame frame;
    frame.margin = kit::Margin::all(10);
    kit::begin_area_sized(kit::id_of("emoji-picker"), r.Min, r.GetSize(), frame);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    {
        // The shadow falls outside the picker's own rectangle, so painting is clipped to the whole
        // content area here.
        kit::Clip all(dl, content, false);
        ImRect s = r;
        s.Translate({0, 18});
        kit::shadow(dl, s, 16, p.shadow, 50);
        // A sheet rests on the bottom edge, so just its top corners are rounded.
        const ImDrawFlags corners = app.narrow ? ImDrawFlags_RoundCornersTop : ImDrawFlags_RoundCornersAll;
        dl->AddRectFilled(r.Min, r.Max, kit::to_draw(p.popup_bg), 16, corners);
        dl->AddRect({r.Min.x + 0.5f, r.Min.y + 0.5f}, {r.Max.x - 0.5f, r.Max.y - 0.5f}, kit::to_draw(p.border_strong),
                    16, corners);
    }
    const auto picked =
        emoji_picker_body(app, app.narrow, r.GetWidth(), r.GetHeight(), 8, place.cell, app.emoji.get());
    // An item of no height at the lower margin makes the area's content reach its full size,
    // however little the body drew.
    ImGui::SetCursorScreenPos({r.Min.x + 10, r.Max.y - 10});
    kit::allocate({1, 0});
    kit::end_area();
    if (picked) {
        app.note_recent_emoji(*picked);
        // Taking the target also clears it, so a later pick cannot react to the same message by
        // accident.
        const auto target = std::exchange(app.emoji_target, std::nullopt);
        if (target) {
            app.toggle_reaction(*target, *picked);
            app.actions_for.reset();
            app.emoji_open = false;
        } else {
            app.composer_text += *picked;
            // Gives the field its focus back after the click, so typing can go on while the picker
            // stays open.
            if (!app.narrow) kit::request_focus(kit::id_of("composer-field"));
        }
        return;
    }
    const ImVec2 m = ImGui::GetIO().MousePos;
    const bool outside =
        kit::pointer_pressed() && ImGui::IsMousePosValid(&m) && !r.Contains(m) && !anchor.Contains(m);
    if (outside || kit::key_pressed(ImGuiKey_Escape)) {
        app.emoji_open = false;
        app.emoji_target.reset();
    }
}

}  // namespace tarnwick::ui::chat
