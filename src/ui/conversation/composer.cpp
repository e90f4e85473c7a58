/*
 * Builds the bar at the bottom of a conversation: the reply strip, the pending files and the row
 * with the text field and its buttons, plus the pill that says who is typing. composer stacks
 * these in one panel, and input_row does most of the work, reading and writing the draft, focus
 * flags and mention list in app. Several positions come from the previous frame's field rectangle,
 * because the field's height is known only after it is drawn. Keys meant for the mention list must
 * be taken before the field runs. locked_bar fills the same panel when the partner cannot be
 * messaged.
 */
#include "ui/conversation/composer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "base/repaint.hpp"
#include "protocol/ids.hpp"
#include "theme/fonts.hpp"
#include "theme/scale.hpp"
#include "theme/painters.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/conversation/composer_buttons.hpp"
#include "ui/conversation/mention_box.hpp"
#include "ui/conversation/pending_tray.hpp"
#include "kit/anim.hpp"
#include "kit/buttons.hpp"
#include "kit/cards.hpp"
#include "kit/editor.hpp"
#include "kit/focus.hpp"
#include "kit/input.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/memory.hpp"
#include "kit/layout.hpp"
#include "kit/paint_slot.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::chat {
namespace {

// The measures that differ between the narrow and wide layouts: the bar's margin, the typing
// pill's offset from the left, the gap between controls and the padding around the text.
struct Sizes {
    kit::Margin bar;
    float pill_left;
    float spacing;
    kit::Margin field;
};

// The pill's height and the gap under it.
constexpr float k_pill_strip = 30;

Sizes sizes_for(bool narrow) {
    // The field's right padding of 40 makes room for the emoji button, which sits inside the field
    // in this layout: input_row centres its 36-wide square 22 from the right end, so it covers the
    // last 40 points up to 4 from the edge.
    if (narrow) return {{6, 8, 8, 8}, 10, 4, {14, 40, 11, 11}};
    return {{14, 14, 12, 12}, 18, 8, {16, 16, 11, 11}};
}

// Gives an empty list when the view is neither a room nor a private chat. composer reserves the
// pill's strip and typing_pill draws the pill from this same list, so the two come and go
// together.
std::vector<std::string> typer_names(const app::App& app) {
    std::vector<std::string> names;
    if (app.view.is_room()) {
        for (const auto& t : app.room_typers) names.push_back(t.name);
    } else if (app.view.is_pm()) {
        if (auto it = app.pm_typers.find(app.view.peer); it != app.pm_typers.end()) names.push_back(it->second.name);
    }
    return names;
}

constexpr double k_dot_cycle = 1.2;  // seconds
constexpr double k_dot_rise = 3;     // points

// How many whole pixels dot `i` of the typing pill stands above its rest
// at input time `t`: up over the first quarter of its cycle, down over the
// next, resting for the second half; each dot 0.15 s behind the one before.
long dot_rise(double t, int i, double ppp) {
    // fmod keeps the sign of its input, so the later dots would get a negative phase in the first
    // moments. For dot 2 at t = 0.1 it gives -0.2, which the next line wraps to 1.0, a resting
    // phase.
    double ph = std::fmod(t - 0.15 * i, k_dot_cycle);
    if (ph < 0) ph += k_dot_cycle;
    const double q = ph / k_dot_cycle;
    // A dot climbs until 0.36 s, is back down at 0.72 s and rests until 1.2 s. At 0.18 s it is
    // halfway (k = 0.5), which at 2 pixels per point is 3 pixels.
    const double k = q < 0.3 ? q / 0.3 : q < 0.6 ? 1 - (q - 0.3) / 0.3 : 0;
    return std::lround(k * k_dot_rise * ppp);
}

void typing_pill(const app::App& app, const ImRect& panel, const Sizes& s) {
    const std::string text = typing_text(typer_names(app));
    if (text.empty()) return;
    const theme::Palette& p = theme::active();
    auto g = theme::layout_cached(theme::job(text, p.text_muted, 12.2f, 400));
    const kit::Id id = kit::id_of("typing-pill");
    // Hung from the bar's top edge in an area of its own, which is why the panel's final rectangle
    // is needed and the pill is drawn after the bar has ended.
    kit::begin_area(id, {panel.Min.x + s.pill_left, panel.Min.y - k_pill_strip}, {}, false);
    // The 51 is the 39 points left of the text, where the dots are, plus 12 to its right.
    const ImRect r = kit::allocate({g->width + 51, 24});
    kit::cover(kit::id_of(id, "text"), r);
    kit::interact(kit::id_of(id, "text"), r, kit::Sense::Hover, {kit::Role::Label, text});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    kit::fill_rect(dl, r, 12, p.popup_bg);
    kit::stroke_inside(dl, r, 12, 1, p.border);
    const double t = ImGui::GetTime();
    const float cy = r.GetCenter().y;
    const double ppp = theme::pixels_per_point();
    for (int i = 0; i < 3; ++i) {
        // Drawn a whole pixel of its rise at a time, its shade with it.
        const double k = static_cast<double>(dot_rise(t, i, ppp)) / (k_dot_rise * ppp);
        // The dots sit at 12.5, 20.5 and 28.5 from the left, and their strength goes from 0.45 at
        // rest to 1 at the top.
        dl->AddCircleFilled({r.Min.x + 12.5f + 8.f * static_cast<float>(i), cy - static_cast<float>(k_dot_rise * k)}, 2.5f,
                            kit::to_draw(kit::scaled(p.accent_text, static_cast<float>(0.45 + 0.55 * k))), 12);
    }
    theme::paint_galley(dl, *g, {r.Min.x + 39, cy - g->height * 0.5f});
    kit::end_area();
    // The next frame when a dot has moved a pixel.
    kit::repaint_at_next_step(
        [ppp](double at) { return dot_rise(at, 0, ppp) | dot_rise(at, 1, ppp) << 8 | dot_rise(at, 2, ppp) << 16; }, t,
        k_dot_cycle);
}

void sending_label(std::uint64_t uploads, const ImRect& row) {
    const theme::Palette& p = theme::active();
    // The label is drawn at a place of its own and the cursor is then put back, so it takes no
    // room in the layout; input_row claims the row itself.
    const ImVec2 back = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos({row.Min.x, row.GetCenter().y - 8});
    kit::begin_row(kit::id_of("composer-sending"), kit::RowLayout::LeftToRight, {8, 16});
    kit::spinner(16, p.accent_text);
    kit::label(uploads == 1 ? std::string("Sending\xE2\x80\xA6") : fmt::format("Sending {} files\xE2\x80\xA6", uploads),
               p.text_faint, 13);
    kit::end_row();
    kit::return_cursor(back);
}

void paint_field_frame(ImDrawList* dl, const ImRect& frame, bool focused) {
    const theme::Palette& p = theme::active();
    kit::fill_rect(dl, frame, 22, p.inset_bg);
    if (focused) {
        ImRect ring = frame;
        // Widening by half the stroke's 3 points makes the glow straddle the field's edge, 1.5 to
        // each side. The thin accent line is drawn afterwards so that it stays visible on top.
        ring.Expand(1.5f);
        kit::stroke_inside(dl, ring, 24, 3, p.accent_glow);
        kit::stroke_inside(dl, frame, 22, 1, p.accent_line);
    } else {
        kit::stroke_inside(dl, frame, 22, 1, p.border);
    }
}

// Text made only of blanks does not count, but an attachment is enough without any text.
bool something_to_send(const app::App& app) {
    return !app::trimmed(app.composer_text).empty() || !app.attachments.empty();
}

kit::Response round_send(const ImRect& r) {
    const kit::Response resp = kit::interact(kit::id_of("composer-send"), r, kit::Sense::Click,
                                             {kit::Role::Button, "Send"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const theme::Palette& p = theme::active();
    // A radius of 22 on the 44-point square turns it into a circle.
    theme::gradient_rect(dl, kit::to_theme(r), theme::CornerRadius::all(22), p.accent_grad_start, p.accent_grad_end);
    kit::paint_icon(dl, kit::square_at({r.GetCenter().x - 1, r.GetCenter().y}, 20), icons::Icon::Send, theme::WHITE);
    kit::hand_cursor_if_hovered(resp);
    return resp;
}

// Enter and Escape belong to the mention box while it is open: Enter picks
// the first name instead of sending, Escape closes it and leaves the field.
struct MentionKeys {
    bool enter = false;
    bool escape = false;
};

// Must run before kit::edit_text, or the field would get the same Enter and send the message. It
// relies on app.mention_popup as the previous frame left it.
MentionKeys take_mention_keys(app::App& app, kit::Id field) {
    MentionKeys keys;
    if (!app.mention_popup) return keys;
    const kit::Id owner = kit::id_of("mention-box");
    // The |= does not short-circuit, so both Enter keys are taken even when the first was pressed.
    for (ImGuiKey k : {ImGuiKey_Enter, ImGuiKey_KeypadEnter}) keys.enter |= kit::take_key(owner, k);
    if (kit::take_key(owner, ImGuiKey_Escape)) {
        keys.escape = true;
        app.mention_popup.reset();
        if (kit::has_focus(field)) kit::clear_focus();
    }
    return keys;
}

// A press on a name takes the focus from the field, and this keeps the list alive long enough for
// that press to count. It is false when no list is open, so the pointer alone cannot bring one up.
bool pointer_over_mention_box(const app::App& app) {
    if (!app.mention_popup) return false;
    const auto box = kit::area_rect(kit::id_of("mention-box"));
    const auto at = kit::pointer_pos();
    return box && at && box->Contains(*at);
}

// Finds the name typed before the cursor, shows its candidates and applies a
// pick to the text, the stored cursor and the focus.
void mentions(app::App& app, kit::Id field, const ImRect& frame, bool focused, const MentionKeys& keys) {
    const auto cursor = kit::edit_cursor(field);
    // The list stays while the field has focus, while a taken Enter is waiting to pick, or while
    // the pointer is over it. Escape rules out the last case, so the list closes even under the
    // pointer.
    const bool looking = focused || keys.enter || (!keys.escape && pointer_over_mention_box(app));
    std::optional<MentionQuery> typed;
    if (cursor && app.view.is_room() && looking) typed = mention_query(app.composer_text, cursor->cursor);
    std::vector<app::MentionHit> candidates;
    if (typed) candidates = app.mention_candidates(typed->query);
    // Covers both the lack of a query and a query without matches. Past this point `typed` and
    // `cursor` are therefore set.
    if (candidates.empty()) {
        app.mention_popup.reset();
        return;
    }
    // Stored for the next frame, where take_mention_keys looks here to decide whether Enter and
    // Escape belong to the list.
    app.mention_popup = std::make_pair(typed->at, candidates);
    const auto name = mention_box(app, frame, candidates, keys.enter);
    if (!name) return;
    // The pick replaces the text from the mention's start to the cursor. The cursor must be set
    // from the result as well, since the text's length may have changed.
    MentionPick pick = apply_mention(app.composer_text, typed->at, cursor->cursor, *name);
    app.composer_text = std::move(pick.text);
    app.mention_popup.reset();
    kit::set_edit_cursor(field, pick.cursor);
    kit::request_focus(field);
}

void input_row(app::App& app, app::Context& ctx, const Sizes& s) {
    const theme::Palette& p = theme::active();
    const kit::Id field = kit::id_of("composer-field");
    const kit::Id frame_id = kit::id_of(field, "frame");
    const ImVec2 row_start = ImGui::GetCursorScreenPos();
    const float row_w = kit::available().x;
    // The field's height from its last drawing, or 44 before there is one. The row is centred on
    // it before the field is drawn again.
    const float last_frame_h = kit::recall_rect(frame_id).value_or(ImRect{0, 0, 0, 44}).GetHeight();
    // During an upload the field is not drawn, so its old height is ignored and the row stays at
    // 44.
    const float row_h = app.uploads > 0 ? 44.f : std::max(44.f, last_frame_h);
    const float mid = row_start.y + row_h * 0.5f;

    const float attach_w = app.narrow ? 36.f : 42.f;
    attach_button(app, ctx, ImRect(row_start.x, mid - 22, row_start.x + attach_w, mid + 22));
    float x = row_start.x + attach_w + s.spacing;
    if (!app.narrow) {
        const ImRect r(x, mid - 19, x + 38, mid + 19);
        emoji_button(app, r, kit::interact(kit::id_of("composer-emoji"), r, kit::Sense::Click, {kit::Role::Button, "Emoji"}));
        x += 38 + s.spacing;
    }
    // While files are being sent, the label stands in for the field and the send button. The early
    // return also skips the focus, paste and key handling below.
    if (app.uploads > 0) {
        sending_label(app.uploads, ImRect(x, row_start.y, row_start.x + row_w, row_start.y + row_h));
        ImGui::SetCursorScreenPos(row_start);
        ImGui::ItemSize(ImVec2{row_w, row_h});
        return;
    }

    const ImVec2 start{x, row_start.y};
    const float send_w = app.narrow ? 44.f : theme::layout_cached(theme::job("Send", p.text, 15, 600))->width + 44;
    // The field takes what the buttons leave. In a narrow row of 360 the attach button and gap use
    // 40, the send button and gap 48, so the field gets 272 and its text 218 after the padding of
    // 54.
    const float field_w = std::max(0.f, row_start.x + row_w - x - send_w - s.spacing);
    const float text_w = std::max(0.f, std::max(field_w, 80.f) - (s.field.left + s.field.right));

    // Focus bookkeeping, from the field's last drawing.
    const bool had_focus = kit::has_focus(field);
    // app.focus_composer still holds the previous frame's state here, so the jump to the newest
    // message happens only on the frame where focus arrives, not for as long as it stays.
    if (had_focus && !app.focus_composer) app.jump_bottom = true;
    app.focus_composer = had_focus;
    // Records whether the field had focus when a press began, because pressing the send button can
    // take it away. The narrow layout uses this below to decide whether to give it back.
    if (kit::pointer_pressed()) app.composer_focused = had_focus;

    // A picture or files on the clipboard become attachments, and the field
    // then pastes no text.
    if (had_focus && kit::key_pressed(ImGuiKey_V, kit::k_command) && app.paste_files(ctx))
        kit::take_key(kit::id_of(field, "paste"), ImGuiKey_V, kit::k_command);
    const MentionKeys keys = take_mention_keys(app, field);

    // The offset is zero once the field is 44 or taller, since the row then has the field's own
    // height.
    const float field_top = start.y + std::round((row_h - last_frame_h) * 0.5f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The frame's height and focus state are known only after the text is laid out, yet it must
    // lie beneath that text, so its place in the draw list is held here.
    const kit::PaintSlot under = kit::reserve_paint(dl);
    kit::EditOptions o;
    o.multiline = true;
    o.width = text_w;
    o.font_size = 15;
    o.colour = p.text;
    o.hint = app.view.is_room() ? "Type a message\xE2\x80\xA6" : "Private message\xE2\x80\xA6";
    o.hint_colour = p.text_faint;
    o.enter = kit::EnterKey::KeepsFocus;
    o.max_height = composer_cap(ImGui::GetMainViewport()->Size.y);
    // Makes the whole frame, as last drawn, the field's press target, so that a press on the
    // padding counts too.
    if (auto last = kit::recall_rect(frame_id)) o.hit = *last;
    if (app.narrow) {
        // Inside the field's right end, sensed before the field so that a
        // press on it does not go to the field; placed by the field's last height.
        const ImRect r = kit::square_at({start.x + field_w - 22, field_top + last_frame_h - 21}, 36);
        emoji_button(app, r, kit::interact(kit::id_of("composer-emoji"), r, kit::Sense::Click, {kit::Role::Button, "Emoji"}));
    }
    ImGui::SetCursorScreenPos({start.x + s.field.left, field_top + s.field.top});
    const kit::EditResponse edit = kit::edit_text(field, app.composer_text, o);
    const ImRect frame(start.x, field_top, start.x + field_w, edit.widget.rect.Max.y + s.field.bottom);
    kit::remember_rect(frame_id, frame);
    // This frame was laid out with the old height, so a change needs another frame to settle. The
    // tolerance of half a point keeps rounding from asking for frames without end.
    if (std::abs(frame.GetHeight() - last_frame_h) > 0.5f) repaint::request();
    const bool focused = edit.focused;
    kit::fill_paint(under, [&](ImDrawList* list) { paint_field_frame(list, frame, focused); });
    // Clears the flag as it reads it, so one request moves the focus once.
    if (std::exchange(app.focus_composer_ext, false)) kit::request_focus(field);
    if (edit.changed) app.note_typing();
    mentions(app, field, frame, focused, keys);
    if (kit::entered(edit)) {
        app.submit();
        kit::request_focus(field);
    }

    const float send_x = start.x + field_w + s.spacing;
    const float send_y = start.y + std::round((row_h - 44) * 0.5f);
    bool send = false;
    if (app.narrow) {
        send = round_send(ImRect(send_x, send_y, send_x + 44, send_y + 44)).clicked;
    } else {
        ImGui::SetCursorScreenPos({send_x, send_y});
        send = kit::primary(std::nullopt, "Send", false, 44, 0, true).clicked;
    }
    if (send && something_to_send(app)) {
        app.submit();
        // Focus returns to the field only if it was there when the press began, so sending from an
        // unfocused field does not focus it.
        if (app.narrow && app.composer_focused) kit::request_focus(field);
    }
    // The controls were placed by hand, so the cursor goes back to the row's start and the row is
    // claimed as one item. The height also covers a field that has grown past row_h in this frame.
    ImGui::SetCursorScreenPos(row_start);
    ImGui::ItemSize(ImVec2{row_w, std::max(row_h, frame.Max.y - start.y)});
}

}  // namespace

std::string typing_text(const std::vector<std::string>& names) {
    switch (names.size()) {
        case 0: return {};
        case 1: return fmt::format("{} is typing", names[0]);
        case 2: return fmt::format("{} and {} are typing", names[0], names[1]);
        default: return "Several people are typing";
    }
}

// Three tenths of the window's height, kept between 44 and 176: a height of 400 gives 120, and 900
// gives the full 176.
float composer_cap(float window_height) { return std::clamp(window_height * 0.3f, 44.f, 176.f); }

// Returns true on the frame its cancel button is clicked; the caller then drops the reply.
bool context_bar(const std::string& title, const std::string& text) {
    const theme::Palette& p = theme::active();
    const float width = kit::available().x;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // The text starts at 38 and the cancel button begins 36 from the right. At a width of 400 the
    // column is 314, so text ends by 352, 12 points before the button at 364.
    const float col = std::max(0.f, width - 20 - 26 - 40);
    std::string flat = text;
    // Line breaks become spaces so that the excerpt stays on one line.
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    const std::string shown_title = kit::fit(title, 11.5f, 700, col);
    const std::string shown_text = kit::fit(flat, 13, 400, col);
    auto tg = theme::layout_cached(theme::job(shown_title, p.accent_text, 11.5f, 700));
    auto xg = theme::layout_cached(theme::job(shown_text, p.text_muted, 13, 400));
    // At least 28, the height of the cancel button.
    const float inner_h = std::max(28.f, tg->height + 1 + xg->height);
    const ImRect r(start, {start.x + width, start.y + 8 + inner_h + 8});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::gradient_rect(dl, kit::to_theme(r), theme::CornerRadius{0, 8, 0, 8}, p.surface, p.surface);
    dl->AddRectFilled(r.Min, {r.Min.x + 3, r.Max.y}, kit::to_draw(p.accent_text));
    const float cy = r.GetCenter().y;
    kit::paint_icon(dl, kit::square_at({r.Min.x + 12 + 8, cy}, 16), icons::Icon::Reply, p.accent_text);
    const float tx = r.Min.x + 12 + 16 + 10;
    const float ty = cy - (tg->height + 1 + xg->height) * 0.5f;
    const ImRect title_r({tx, ty}, {tx + tg->width, ty + tg->height});
    kit::interact(kit::id_of("reply-strip-title"), title_r, kit::Sense::Hover, {kit::Role::Label, shown_title});
    theme::paint_galley(dl, *tg, title_r.Min);
    const ImRect text_r({tx, title_r.Max.y + 1}, {tx + xg->width, title_r.Max.y + 1 + xg->height});
    kit::interact(kit::id_of("reply-strip-text"), text_r, kit::Sense::Hover, {kit::Role::Label, shown_text});
    theme::paint_galley(dl, *xg, text_r.Min);
    const ImRect x({r.Max.x - 8 - 28, cy - 14}, {r.Max.x - 8, cy + 14});
    const kit::Response cancel =
        kit::interact(kit::id_of("reply-strip-cancel"), x, kit::Sense::Click, {kit::Role::Button, "Cancel"});
    if (cancel.hovered) kit::fill_rect(dl, x, kit::k_pill, p.control_hover_bg);
    kit::paint_icon(dl, kit::square_at(x.GetCenter(), 14), icons::Icon::X, p.text_faint);
    kit::hand_cursor_if_hovered(cancel);
    kit::hover_text(cancel, "Cancel");
    ImGui::SetCursorScreenPos(start);
    // The extra 8 is the gap to whatever follows, because composer sets the vertical item spacing
    // to zero.
    ImGui::ItemSize(ImVec2{width, r.GetHeight() + 8});
    return cancel.clicked;
}

void composer(app::App& app, app::Context& ctx) {
    const theme::Palette& p = theme::active();
    const Sizes s = sizes_for(app.narrow);
    kit::Frame frame;
    frame.fill = p.bar_bg;
    frame.stroke = p.border;
    frame.stroke_width = 1;
    frame.margin = s.bar;
    kit::begin_panel(kit::id_of("composer"), kit::Side::Bottom, frame);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    // The strip is drawn only when there is a reply, and the reply is cleared only when its cancel
    // button was clicked.
    if (app.reply_to && context_bar(fmt::format("Replying to {}", app.reply_to->sender_name), app.reply_to->excerpt))
        app.reply_to.reset();
    pending_tray(app);
    input_row(app, ctx, s);
    ImGui::PopStyleVar();
    const ImRect panel = kit::end_panel();
    // The pill gets a strip of its own above the bar, so the list ends above
    // it and its last message is never under the pill.
    if (!typer_names(app).empty()) {
        kit::begin_panel(kit::id_of("typing-strip"), kit::Side::Bottom, {}, k_pill_strip);
        kit::end_panel();
    }
    typing_pill(app, panel, s);
}

void locked_bar(app::App& app, const std::string& partner) {
    const theme::Palette& p = theme::active();
    kit::Frame frame;
    frame.fill = p.bar_bg;
    frame.stroke = p.border;
    frame.stroke_width = 1;
    frame.margin = {16, 16, 14, 14};
    // Uses the same panel id as composer, so this bar stands in its place and the two should not
    // be drawn in one frame.
    kit::begin_panel(kit::id_of("composer"), kit::Side::Bottom, frame);
    kit::wrapped_label("You can message people in your contacts, or who share a private room with you.", p.text_muted,
                       13.5f, kit::available().x);
    bool add = false;
    // A partner whose id is not numeric gets the explanation alone, since a contact request needs
    // the number.
    if (auto u = protocol::numeric_id(partner)) {
        const protocol::ContactRow* row = nullptr;
        for (const auto& c : app.contact_rows)
            if (c.user_id == *u) {
                row = &c;
                break;
            }
        // The button is offered only when no contact row exists for this person. An outgoing
        // pending row shows the waiting line instead, and a row in another state adds nothing.
        if (!row) {
            kit::space(8);
            add = kit::primary(icons::Icon::UserPlus, "Add as contact", false, 36, 0, true).clicked;
        } else if (row->status == "pending" && row->direction == "outgoing") {
            kit::space(4);
            kit::label("Contact request sent \xE2\x80\x94 waiting for them to accept.", p.text_faint, 12.5f);
        }
        if (add) app.net.rest(net::Rest{net::Rest::RequestContact{*u, app.contact_name(partner)}});
    }
    kit::end_panel();
}

}  // namespace tarnwick::ui::chat
