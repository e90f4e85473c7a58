/*
 * Builds a row from top to bottom with one running y: message_row works out the column, then each
 * part takes the y it starts at and gives back its height, its end or its rectangle. Positions are
 * absolute screen points, so the window's cursor is moved at the end, once the whole height is
 * known. The helpers here register their hit areas and work out their heights even outside the
 * clip rectangle and skip only the painting there, so those heights do not change with scrolling.
 * The bubble's rectangle and click go to the toolbar last. Call entries take a separate, simpler
 * path.
 */
#include "ui/conversation/message_row.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "notify/links.hpp"
#include "protocol/text_fold.hpp"
#include "rich/grammar.hpp"
#include "rich/layout.hpp"
#include "theme/fonts.hpp"
#include "theme/painters.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/attachments.hpp"
#include "ui/conversation/edit_bubble.hpp"
#include "ui/conversation/link_card.hpp"
#include "ui/conversation/message_actions.hpp"
#include "ui/conversation/pictures.hpp"
#include "ui/conversation/reactions.hpp"
#include "ui/conversation/task_card.hpp"
#include "ui/conversation/plan.hpp"
#include "kit/avatars.hpp"
#include "kit/interact.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::chat {
namespace {

// The 34 point avatar leaves 10 points of this gutter free before the column starts.
constexpr float k_gutter = 44;
constexpr float k_avatar = 34;
constexpr float k_name_max = 260;
constexpr float k_quote_max = 420;

using theme::CornerRadius;

// The salt of a message's widget ids.
std::int64_t key_of(const std::string& id) { return static_cast<std::int64_t>(std::hash<std::string>{}(id)); }

// The answer holds only for the window's clip rectangle in force at the call; the rectangle is in
// screen points.
bool visible(const ImRect& r) { return ImGui::IsRectVisible(r.Min, r.Max); }

ImDrawList* painter() { return ImGui::GetWindowDrawList(); }

// The left edge of an item `w` wide in the column: flush right for own messages.
float x_in(const Column& c, bool mine, float w) { return mine ? c.left + c.width - w : c.left; }

// The first bubble of a group has one corner of 4 points, a different one for own messages; a
// continuation is rounded evenly.
CornerRadius bubble_radii(bool mine, bool continuation) {
    if (continuation) return CornerRadius::all(16);
    return mine ? CornerRadius{16, 4, 16, 16} : CornerRadius{4, 16, 16, 16};
}

std::shared_ptr<const theme::Galley> text_of(std::string_view text, theme::Rgba colour, float size, int weight,
                                             bool italics = false) {
    theme::LayoutJob job = theme::job(text, colour, size, weight);
    // Italics must be set on the job before the layout, because the galley comes back shared and
    // const.
    if (italics)
        for (auto& s : job.sections) s.format.italics = true;
    return theme::layout_cached(job);
}

// A plain label at `at`, logged with its text; returns its rectangle.
ImRect label_at(kit::Id id, ImVec2 at, std::string_view text, theme::Rgba colour, float size, int weight = 400) {
    // The rectangle is exactly as large as the laid out text and is returned even when nothing is
    // painted, so the head can place its next item after it.
    auto g = text_of(text, colour, size, weight);
    ImRect r(at, {at.x + g->width, at.y + g->height});
    kit::interact(id, r, kit::Sense::Hover, {kit::Role::Label, text});
    if (visible(r)) theme::paint_galley(painter(), *g, r.Min);
    return r;
}

// `at` is the icon's left end and the line's top. The 13 point square is centred 6.5 points
// further right, so it fills exactly the 13 points that the head steps back for an own message.
void pin_icon(ImVec2 at, float line_h) {
    ImRect r = kit::square_at({at.x + 6.5f, at.y + line_h * 0.5f}, 13);
    if (visible(r)) kit::paint_icon(painter(), r, icons::Icon::Pin, theme::active().accent_text);
}

// The head line above the first row of a group; returns its height.
float head(app::App& app, kit::Id list, const app::Msg& msg, const Column& c, float top, bool pinned) {
    const theme::Palette& p = theme::active();
    const float line_h = theme::spacing().interact_height;
    // The 6 points above the line and 3 below belong to the returned height: a line of 18 gives 6
    // + 18 + 3 = 27. Both return statements must agree with this offset, or what follows would
    // overlap the head.
    const float y = top + 6;
    const float gap = 8;
    auto time = text_of(msg.time, p.text_faint, 11, 400);
    // Rounded so that centring adds no fraction of a point: a text 13 high in a line of 18 would
    // start at 2.5 and starts at 3 instead.
    const float time_y = y + std::round((line_h - time->height) * 0.5f);
    if (msg.mine) {
        // An own head has no name and is filled from the right: a margin of 6, then the pin and a
        // gap if pinned, then the time. With the column's right edge at 500 and a pin, the time
        // ends at 500 - 6 - 13 - 8 = 473.
        float x = c.left + c.width - 6;
        if (pinned) {
            x -= 13;
            pin_icon({x, y}, line_h);
            x -= gap;
        }
        if (!msg.time.empty()) label_at(kit::id_of(list, "head-time", key_of(msg.id)),
                                        {x - time->width, time_y}, msg.time, p.text_faint, 11);
        return 6 + line_h + 3;
    }
    // Other people's heads are filled from the left: name, time, pin. An empty time takes no room,
    // so the pin then follows the name after one gap.
    float x = c.left + 6;
    const std::string name = kit::fit(msg.sender_name, 12.8f, 700, k_name_max);
    auto shown = text_of(name, p.text, 12.8f, 700);
    ImRect nr({x, y + std::round((line_h - shown->height) * 0.5f)},
              {x + shown->width, y + std::round((line_h - shown->height) * 0.5f) + shown->height});
    const kit::Response r = kit::interact(kit::id_of(list, "head-name", key_of(msg.id)), nr,
                                          kit::Sense::Click, {kit::Role::Button, name});
    if (visible(nr)) theme::paint_galley(painter(), *shown, nr.Min);
    kit::hand_cursor_if_hovered(r);
    // The card is given the full sender name, not the shortened one drawn here, and the drawn
    // name's rectangle.
    if (r.clicked)
        app.open_profile_card(msg.sender_id, {nr.Min.x, nr.Min.y, nr.Max.x, nr.Max.y}, msg.sender_name,
                              app.photo_for(msg.sender_id), msg.sender_role);
    x = nr.Max.x + gap;
    if (!msg.time.empty()) {
        ImRect tr = label_at(kit::id_of(list, "head-time", key_of(msg.id)), {x, time_y}, msg.time,
                             p.text_faint, 11);
        x = tr.Max.x + gap;
    }
    if (pinned) pin_icon({x, y}, line_h);
    return 6 + line_h + 3;
}

// The reply quote; returns its height (the 4 points after it included).
float quote(app::App& app, kit::Id list, const app::Msg& msg, const Column& c, float top) {
    const theme::Palette& p = theme::active();
    // The reference is taken without a test, so a caller must first check that reply_to is set, as
    // message_row does.
    const protocol::ReplyRef& ref = *msg.reply_to;
    // This is the upper limit only; the quote shrinks to its wider line plus 10 points of padding
    // on each side.
    const float w = std::max(0.f, std::min(c.width, k_quote_max));
    const float inner = std::max(0.f, w - 20);
    const std::string name = kit::fit(ref.sender_name, 12.5f, 700, inner);
    auto name_g = text_of(name, p.accent_text, 12.5f, 700);
    std::string excerpt = ref.excerpt;
    // The height below counts on a single excerpt line, so line breaks become spaces.
    std::replace(excerpt.begin(), excerpt.end(), '\n', ' ');
    // Shortening has to come before the layout: that runs with an infinite width and would not
    // keep a long excerpt inside the column.
    const std::string shown = rich::shortened(theme::font_metrics(), excerpt, 12.5f, inner);
    rich::Style style{12.5f, p.text_muted, p.text_muted, p.text_muted, theme::TRANSPARENT};
    // One plain line, as the excerpt line of a list: emoji as pictures, no
    // links or mentions (nothing in a quote opens but the quote itself).
    std::vector<rich::Seg> plain;
    rich::emojify(shown, plain);
    const rich::Laid laid = rich::layout_with(plain, style, std::nullopt, INFINITY);
    const float content_w = std::max(name_g->width, laid.galley->width);
    // With a name 15 high and an excerpt 16 high this is 5 + 15 + 1 + 16 + 5 = 42, and the
    // function returns 46.
    const float h = 5 + name_g->height + 1 + laid.galley->height + 5;
    const float fw = content_w + 20;
    const float x = x_in(c, msg.mine, fw);
    ImRect fr({x, top}, {x + fw, top + h});
    const kit::Response r = kit::interact(kit::id_of(list, "quote", key_of(msg.id)), fr,
                                          kit::Sense::Click, {kit::Role::Button, ref.excerpt});
    if (visible(fr)) {
        ImDrawList* dl = painter();
        CornerRadius radius = msg.mine ? CornerRadius{8, 0, 8, 0} : CornerRadius{0, 8, 0, 8};
        theme::gradient_rect(dl, kit::to_theme(fr), radius, p.accent_wash, p.accent_wash);
        // For own messages inner_x is the right end of both lines, so each starts at inner_x less
        // its own width; the bar moves to the right edge as well.
        const float inner_x = msg.mine ? fr.Max.x - 10 : fr.Min.x + 10;
        const float name_x = msg.mine ? inner_x - name_g->width : inner_x;
        theme::paint_galley(dl, *name_g, {name_x, top + 5});
        const float ex_x = msg.mine ? inner_x - laid.galley->width : inner_x;
        laid.paint(emoji_pictures(app), dl, style, {ex_x, top + 5 + name_g->height + 1});
        const float bar_x = msg.mine ? fr.Max.x - 3 : fr.Min.x;
        dl->AddRectFilled({bar_x, fr.Min.y}, {bar_x + 3, fr.Max.y}, kit::to_draw(p.accent_text));
    }
    kit::hand_cursor_if_hovered(r);
    if (r.clicked) app.jump_to_message(ref.id);
    return h + 4;
}

// The height is fixed at 38 and the text is centred in it. The result is never clicked, which
// loses nothing because message_row gives a deleted message no toolbar.
BubbleResult deleted_bubble(kit::Id list, const app::Msg& msg, const Column& c, float top) {
    const theme::Palette& p = theme::active();
    auto g = text_of("Message deleted", p.text_faint, 14.5f, 400, true);
    const float w = g->width + 26;
    const float x = x_in(c, msg.mine, w);
    ImRect r({x, top}, {x + w, top + 38});
    kit::interact(kit::id_of(list, "deleted", key_of(msg.id)), r, kit::Sense::Hover,
                  {kit::Role::Label, "Message deleted"});
    if (visible(r)) {
        ImRect o = r;
        // Pulled in by half a point on each side so that a line one point wide stays within the
        // rectangle.
        o.Expand(-0.5f);
        kit::dashed_outline(painter(), o, 0, 1, 4, 3, 1, p.border_strong);
        theme::paint_galley(painter(), *g, {r.GetCenter().x - g->width * 0.5f, r.GetCenter().y - g->height * 0.5f});
    }
    return {r, false};
}

// Each emoji gets a cell 50 points wide holding a 48 point square, so three emoji make a bubble of
// 150 by 52. `n` must be the number of emoji segments in `segs`, since the width comes from `n`
// but the squares are placed by counting segments.
BubbleResult emoji_bubble(app::App& app, kit::Id list, const app::Msg& msg, const std::vector<rich::Seg>& segs,
                          std::size_t n, const Column& c, float top) {
    const float w = 50.f * static_cast<float>(n);
    const float x = x_in(c, msg.mine, w);
    ImRect r({x, top}, {x + w, top + 52});
    const kit::Response resp = kit::interact(kit::id_of(list, "bubble", key_of(msg.id)), r,
                                             kit::Sense::Click, {kit::Role::Label, msg.text});
    if (visible(r)) {
        std::size_t i = 0;
        for (const auto& s : segs) {
            // White space between the emoji is skipped and does not advance `i`, so it leaves no
            // empty cell.
            if (s.kind != rich::Seg::Emoji) continue;
            const float ex = r.Min.x + 50.f * static_cast<float>(i++);
            theme::Rect sq{ex, top + 2, ex + 48, top + 50};
            if (!s.key.empty()) rich::emoji(emoji_pictures(app), painter(), sq, s.key);
            else rich::emoji_text(emoji_pictures(app), painter(), sq, s.text);
        }
    }
    return {r, resp.clicked};
}

// The bubble is the laid out text plus 13 points on the left and right and 9 above and below, and
// at least 40 wide. A galley of 120 by 20 gives 146 by 38; one only 8 wide would give 34 and is
// widened to 40.
BubbleResult text_bubble(app::App& app, kit::Id list, const app::Msg& msg, const std::vector<rich::Seg>& segs,
                         bool continuation, bool pinned, const Column& c, float top) {
    const theme::Palette& p = theme::active();
    rich::Style style = msg.mine ? rich::Style{15, theme::WHITE, p.own_link, p.own_link, p.own_mention_bg}
                                 : rich::Style{15, p.text, p.accent_text, p.accent_text, p.accent_wash};
    std::optional<theme::Rgba> edited;
    if (msg.edited) edited = msg.mine ? theme::rgba(0xCCCCCCCC) : p.text_muted;
    // The limit is the column less the side padding, and at least 1, so a column narrower than 26
    // does not produce a zero or negative width.
    const rich::Laid laid = rich::layout_with(segs, style, edited, std::max(1.f, c.width - 26));
    const float w = std::max(laid.galley->width + 26, 40.f);
    const float h = laid.galley->height + 18;
    const float x = x_in(c, msg.mine, w);
    ImRect r({x, top}, {x + w, top + h});
    const kit::Response resp = kit::interact(kit::id_of(list, "bubble", key_of(msg.id)), r,
                                             kit::Sense::Click, {kit::Role::Label, msg.text});
    // The link or mention under the pointer is known only from painting the text, so it stays
    // empty for a bubble outside the clip rectangle.
    std::optional<rich::Hit> hit;
    if (visible(r)) {
        ImDrawList* dl = painter();
        const CornerRadius radius = bubble_radii(msg.mine, continuation);
        ImRect s = r;
        s.Translate({0, 1});
        kit::shadow(dl, s, radius, kit::scaled(p.shadow, 0.6f), 3);
        if (msg.mine) {
            theme::gradient_rect(dl, kit::to_theme(r), radius, p.bubble_grad_start, p.bubble_grad_end);
        } else {
            // Two layers: the window colour goes down first, so that a control colour with some
            // transparency would not let the shadow show through.
            theme::gradient_rect(dl, kit::to_theme(r), radius, p.window_bg, p.window_bg);
            theme::gradient_rect(dl, kit::to_theme(r), radius, p.control_bg, p.control_bg);
        }
        if (pinned) {
            // The whole rounded shape is painted again in the accent colour but clipped to the
            // left 3 points, so the mark follows the bubble's rounded corners instead of sticking
            // out of them.
            dl->PushClipRect(r.Min, {r.Min.x + 3, r.Max.y}, true);
            theme::gradient_rect(dl, kit::to_theme(r), radius, p.accent_text, p.accent_text);
            dl->PopClipRect();
        }
        std::optional<ImVec2> pointer;
        // The pointer is passed on only while the bubble itself is hovered, so a link cannot react
        // when the hover belongs to something else.
        if (resp.hovered) pointer = ImGui::GetIO().MousePos;
        hit = laid.paint(emoji_pictures(app), dl, style, {r.Min.x + 13, r.Min.y + 9}, pointer);
    }
    // A link or mention takes the click for itself: the bubble reports no click while the pointer
    // is on one, so the toolbar is not told of a click on the bubble as well.
    if (hit) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (resp.clicked) {
            if (hit->kind == rich::Hit::Link) {
                notify::open_in_browser(hit->target);
            } else {
                app.open_mentioned(hit->target, {r.Min.x, r.Min.y, r.Max.x, r.Max.y});
            }
        }
        return {r, false};
    }
    return {r, resp.clicked};
}

}  // namespace

// The column is the smallest of a share of the width, 600 points, and what the gutter leaves. In a
// room 700 wide, another's message gets 532 from left + 44, and an own one 532 from left + 168. At
// 300 and narrow the share is 258, but the gutter leaves only 256, so that wins. A negative width
// counts as 0.
Column column_of(float left, float width, bool mine, const Thread& thread) {
    const float w = std::max(0.f, width);
    const float g = thread.room && !mine ? k_gutter : 0.f;
    const float x = std::max(0.f, std::min({w * (thread.narrow ? 0.86f : 0.76f), 600.f, w - g}));
    return {mine ? left + w - x : left + g, x};
}

// Anything other than emoji and blank text ends the count with 0, a link or mention included. Two
// emoji with a space between them give 2, four emoji give 0, and so does an empty text.
std::size_t emoji_only(const std::string& text, const Thread& thread) {
    std::size_t n = 0;
    for (const auto& s : rich::segments(text, thread.names, thread.me)) {
        if (s.kind == rich::Seg::Emoji) ++n;
        else if (s.kind != rich::Seg::Text || !protocol::trim(s.text).empty()) return 0;
    }
    return n >= 1 && n <= 3 ? n : 0;
}

BubbleResult message_row(app::App& app, kit::Id list, const app::Msg& msg, const Thread& thread, bool continuation,
                         float left, float width) {
    const theme::Palette& p = theme::active();
    // A continuation has no head to set it apart, so it starts 8 points lower; the gap still
    // counts as part of this row.
    const float row_top = ImGui::GetCursorScreenPos().y + (continuation ? 8.f : 0.f);
    const Column c = column_of(left, width, msg.mine, thread);
    // Pins are looked up only for rooms; in a private conversation neither the pin icon nor the
    // bubble's mark appears.
    const bool pinned = thread.room && app.pinned_ids.contains(msg.id);
    float y = row_top + 1;
    if (thread.room && !continuation) y += head(app, list, msg, c, y, pinned);
    if (msg.reply_to && !msg.deleted) y += quote(app, list, msg, c, y);
    // The rectangle stays empty and unclicked when no branch draws a bubble, as for a message with
    // attachments but no text.
    BubbleResult result;
    if (msg.deleted) {
        result = deleted_bubble(list, msg, c, y);
        y = result.rect.Max.y;
    } else if (is_editing(app, msg)) {
        result.rect = edit_bubble(app, list, msg, continuation, c.left, c.width, y);
        y = result.rect.Max.y;
    } else if (thread.room && msg.task_list) {
        // No bubble: the toolbar stands beside the message's column.
        const float w = task_card_width(app, *msg.task_list, msg.text, c.width);
        y = task_card_frame(app, *msg.task_list, msg.text, x_in(c, msg.mine, w), y, w).Max.y;
    } else if (!msg.text.empty()) {
        const auto segs = rich::segments(msg.text, thread.names, thread.me);
        // emoji_only splits the text again by itself, so it must get the same text and thread as
        // `segs` for the count to fit them.
        const std::size_t n = emoji_only(msg.text, thread);
        result = n ? emoji_bubble(app, list, msg, segs, n, c, y)
                   : text_bubble(app, list, msg, segs, continuation, pinned, c, y);
        y = result.rect.Max.y;
    }
    // A deleted message keeps its head and time, but its quote, link card, attachments, reactions
    // and toolbar are all left out.
    if (!msg.deleted) {
        if (!is_editing(app, msg)) y = link_card(app, list, msg, thread, c.left, c.width, y);
        y = attachments(app, list, msg, c.left, c.width, y);
        y = reactions(app, list, msg, c.left, c.width, y);
    }
    if (!thread.room && !msg.time.empty()) {
        y += 3;
        auto g = text_of(msg.time, p.text_faint, 11, 400);
        const float x = msg.mine ? c.left + c.width - 4 - g->width : c.left + 4;
        label_at(kit::id_of(list, "time", key_of(msg.id)), {x, y}, msg.time, p.text_faint, 11);
        y += g->height + 4;
    }
    if (thread.room && !msg.mine && !continuation) {
        // The avatar's lower edge stands on the end of the row's content, so this must come after
        // the reactions have settled y.
        ImRect a({left, y - k_avatar}, {left + k_avatar, y});
        const kit::Response r = kit::interact(kit::id_of(list, "face", key_of(msg.id)), a,
                                              kit::Sense::Click, {kit::Role::Button, msg.sender_name});
        const auto photo = app.photo_for(msg.sender_id);
        if (visible(a)) {
            std::optional<std::string_view> path;
            // The view points into `photo`, which therefore has to live until the avatar is
            // painted.
            if (photo) path = *photo;
            kit::paint_avatar(avatar_pictures(app), painter(), a, msg.sender_id, msg.sender_name, path);
        }
        kit::hand_cursor_if_hovered(r);
        if (r.clicked)
            app.open_profile_card(msg.sender_id, {a.Min.x, a.Min.y, a.Max.x, a.Max.y}, msg.sender_name, photo,
                                  msg.sender_role);
    }
    result.bottom = y + 1;
    // The toolbar comes last because it needs the row's final bottom: it gets the full row, the
    // column and the bubble as three rectangles.
    if (!msg.deleted)
        row_toolbar(app, list, msg, thread, ImRect({left, row_top}, {left + width, result.bottom}),
                    ImRect({c.left, row_top}, {c.left + c.width, result.bottom}), result.rect, result.clicked);
    const float start = ImGui::GetCursorScreenPos().y;
    // The height runs from the cursor to the row's bottom, so it takes in the continuation gap and
    // the closing point.
    ImGui::ItemSize(ImVec2{std::max(0.f, width), result.bottom - start});
    return result;
}

float call_line(kit::Id list, const app::Msg& msg, float left, float width) {
    const theme::Palette& p = theme::active();
    const float top = ImGui::GetCursorScreenPos().y + 6;
    const CallLabel label = call_label(msg.text);
    auto text = text_of(label.text, p.text_muted, 12.5f, 400);
    auto time = text_of(msg.time, p.text_faint, 11, 400);
    const float time_part = msg.time.empty() ? 0.f : time->width + 6;
    // Before the text come 12 points of padding, the 13 point icon and a gap of 7, together 32; 12
    // more close the pill. With a text of 90 and a time of 28 that is 90 + 32 + 34 + 12 = 168.
    const float pill_w = text->width + 32 + time_part + 12;
    const float cx = left + std::max(0.f, width) * 0.5f;
    ImRect pill({cx - pill_w * 0.5f, top}, {cx + pill_w * 0.5f, top + 26});
    kit::interact(kit::id_of(list, "call-line", key_of(msg.id)), pill, kit::Sense::Hover,
                  {kit::Role::Label, label.text});
    if (visible(pill)) {
        ImDrawList* dl = painter();
        kit::fill_rect(dl, pill, kit::k_pill, p.control_bg);
        const float my = pill.GetCenter().y;
        ImRect icon({pill.Min.x + 12, my - 6.5f}, {pill.Min.x + 25, my + 6.5f});
        kit::paint_icon(dl, icon, icons::Icon::Phone, label.missed ? p.danger : p.success);
        theme::paint_galley(dl, *text, {icon.Max.x + 7, my - text->height * 0.5f});
        if (!msg.time.empty())
            theme::paint_galley(dl, *time, {icon.Max.x + 7 + text->width + 6, my - time->height * 0.5f});
    }
    // The 26 point pill has 6 points above and below, so the line takes 38 whatever its text.
    const float bottom = top + 26 + 6;
    ImGui::ItemSize(ImVec2{std::max(0.f, width), bottom - ImGui::GetCursorScreenPos().y});
    return bottom;
}

}  // namespace tarnwick::ui::chat
