/*
 * Offers a message's actions on a floating toolbar and carries out the one chosen. row_toolbar
 * handles one row: on a narrow window it draws the toolbar at once, otherwise it queues it for
 * draw_toolbars, which has to run after the rows. A clicked button goes through choose into a
 * single slot, and apply_row_choice later empties that slot and changes the app. Queue and slot
 * are statics without a lock, shared by all lists, so everything here belongs on one thread.
 */
#include "ui/conversation/message_actions.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/plan.hpp"
#include "ui/conversation/row_parts.hpp"
#include "kit/anim.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/memory.hpp"
#include "kit/overlay.hpp"
#include "kit/panels.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::chat {
namespace {

using CM = protocol::ClientMessage;

constexpr float k_height = 34;

// What a toolbar needs of its message once the list has it back.
struct Toolbar {
    kit::Id row = 0;  // the row's ids: a message shown twice has two
    ImRect rect;
    // Copies, so that a queued toolbar does not need the message when it is drawn.
    std::string id, text, sender_name;
    std::vector<Action> actions;
    bool pinned = false;
    // False while the toolbar fades out: it is still painted but takes no clicks.
    bool enabled = false;
    float opacity = 1;
};

std::vector<Toolbar>& queued() {
    static std::vector<Toolbar> jobs;
    return jobs;
}

// Holds one choice at most; a second one before apply_row_choice runs replaces the first.
std::optional<RowChoice>& pending() {
    static std::optional<RowChoice> choice;
    return choice;
}

void toolbar_at(kit::Id list, ImDrawList* dl, const Toolbar& t) {
    const theme::Palette& p = theme::active();
    ImRect s = t.rect;
    s.Translate({0, 8});
    kit::shadow(dl, s, 10, kit::scaled(p.shadow, 0.7f), 26);
    kit::fill_rect(dl, t.rect, 10, p.float_bg);
    kit::stroke_inside(dl, t.rect, 10, 1, p.border_strong);
    const kit::Id base = kit::id_of(t.row ? t.row : list, "msg-action", message_key(t.id));
    for (std::size_t i = 0; i < t.actions.size(); ++i) {
        const Action& a = t.actions[i];
        // Each button is 30 wide with a gap of 1, after a margin of 3. toolbar_width counts the
        // same way, so the two must change together.
        const float x = t.rect.Min.x + 3 + 31 * static_cast<float>(i);
        const ImRect b({x, t.rect.Min.y + 3}, {x + 30, t.rect.Min.y + 31});
        const bool pin = a.name == "Pin";
        // Only the tip changes for a pinned message. The action keeps the name "Pin", and
        // apply_row_choice sends the same message for both.
        const std::string_view tip = pin && t.pinned ? "Unpin" : a.name;
        const kit::Response r = kit::interact(kit::id_of(base, a.name), b, kit::Sense::Click,
                                              {kit::Role::Button, tip}, t.enabled);
        theme::Rgba ink = p.text_muted;
        if (pin && t.pinned) {
            kit::fill_rect(dl, b, 7, p.accent_soft);
            ink = p.accent_text;
        } else if (r.hovered && a.name == "Delete") {
            kit::fill_rect(dl, b, 7, p.danger_soft);
            ink = p.danger;
        } else if (r.hovered) {
            kit::fill_rect(dl, b, 7, p.control_hover_bg);
            ink = p.text;
        }
        kit::paint_icon(dl, kit::square_at(b.GetCenter(), 16), a.icon, ink);
        if (!t.enabled) continue;
        kit::hand_cursor_if_hovered(r);
        kit::hover_text(r, tip);
        if (r.clicked) choose({t.id, std::string(a.name), t.text, t.sender_name, b});
    }
}

Toolbar toolbar_of(const app::App& app, const app::Msg& msg, const Thread& thread, const ImRect& rect) {
    Toolbar t;
    t.rect = rect;
    t.id = msg.id;
    t.text = msg.text;
    t.sender_name = msg.sender_name;
    t.actions = actions_of(msg, thread.room);
    t.pinned = app.pinned_ids.contains(msg.id);
    return t;
}

}  // namespace

// The names are also keys: toolbar_at compares them for the look and apply_row_choice for the
// effect, so a renamed action has to be renamed there too. The order here is the order of the
// buttons.
std::vector<Action> actions_of(const app::Msg& msg, bool room) {
    std::vector<Action> out{{icons::Icon::Smile, "React"}, {icons::Icon::Reply, "Reply"}};
    if (!msg.text.empty()) out.push_back({icons::Icon::Copy, "Copy text"});
    if (room) out.push_back({icons::Icon::Pin, "Pin"});
    if (msg.mine && !msg.task_list) {
        out.push_back({icons::Icon::Edit, "Edit"});
        out.push_back({icons::Icon::Trash, "Delete"});
    }
    return out;
}

// Four actions take 4 * 30 + 3 + 6 = 129 points; max avoids a gap of -1 for none.
float toolbar_width(std::size_t actions) {
    const float n = static_cast<float>(actions);
    return n * 30 + std::max(0.f, n - 1) + 6;
}

// Tries the inner side of the bubble first, left of one's own and right of another's. For an own
// bubble starting at 400 and a width of 129, x is 400 - 10 - 129 = 261, which holds as long as the
// list starts no further right.
ImRect desktop_toolbar_rect(const ImRect& anchor, float width, bool mine, float list_left, float list_right,
                            float visible_top, float visible_bottom) {
    float x = mine ? anchor.Min.x - 10 - width : anchor.Max.x + 10;
    if (mine ? x < list_left : x + width > list_right) {
        // No room beside a wide bubble: above its outer end rather than over
        // its edge, or under it when the view's top is too near.
        x = mine ? anchor.Min.x : anchor.Max.x - width;
        // The left limit is applied last, so in a list narrower than the toolbar its left end
        // stays visible.
        x = std::max(std::min(x, list_right - width), list_left);
        float y = anchor.Min.y - 4 - k_height;
        if (y < visible_top) y = anchor.Max.y + 4;
        return {{x, y}, {x + width, y + k_height}};
    }
    // Centred on the bubble, 17 being half the toolbar's height, but not above its top: a bubble
    // from 100 to 120 gives 100 and not 93.
    float y = std::max(anchor.GetCenter().y - 17, anchor.Min.y);
    // A message taller than the view: the toolbar stays in the part of it shown.
    const float top = std::max(anchor.Min.y, visible_top), bottom = std::min(anchor.Max.y, visible_bottom);
    // With less than 34 points shown the upper limit would lie below the lower one, which
    // std::clamp does not allow. A message from 0 to 2000 in a view from 0 to 600 moves the
    // toolbar from 983 to 566.
    if (bottom - top >= k_height) y = std::clamp(y, top, bottom - k_height);
    return {{x, y}, {x + width, y + k_height}};
}

// Goes below the bubble unless it would come within 2 points of the view's end: with the bubble
// ending at 570 and the view at 600, 574 + 34 passes 598, so it goes above.
ImVec2 phone_toolbar_pos(const ImRect& anchor, float width, bool mine, float list_left, float list_right,
                         float visible_bottom) {
    const float x = mine ? std::max(anchor.Max.x - width, list_left) : std::min(anchor.Min.x, list_right - width);
    float y = anchor.Max.y + 4;
    if (y + k_height > visible_bottom - 2) y = anchor.Min.y - 4 - k_height;
    return {x, y};
}

void choose(RowChoice choice) { pending() = std::move(choice); }

void apply_row_choice(app::App& app) {
    // Emptying the slot first makes each choice take effect once.
    auto choice = std::exchange(pending(), std::nullopt);
    if (!choice) return;
    const RowChoice& c = *choice;
    if (c.name == "save-edit") {
        // The choice counts only while the same message is still being edited.
        if (app.editing && app.editing->first == c.message_id) app.save_edit();
        return;
    }
    if (c.name == "cancel-edit") {
        if (app.editing && app.editing->first == c.message_id) app.editing.reset();
        return;
    }
    if (c.name == "React") {
        // A second React on the same message closes its menu. This branch returns before
        // actions_for is reset, so a phone toolbar stays open beside the menu.
        if (app.reaction_menu == c.message_id) app.reaction_menu.reset();
        else app.reaction_menu = c.message_id;
        app.emoji_anchor = app::Rect{c.button.Min.x, c.button.Min.y, c.button.Max.x, c.button.Max.y};
        return;
    }
    // The remaining actions close the phone toolbar, which shows only while actions_for names its
    // message.
    app.actions_for.reset();
    if (c.name == "Reply") {
        app.reply_to = protocol::ReplyRef{c.message_id, c.sender_name, truncate(c.text, 140)};
        // What is typed next is the reply (on a phone the keyboard would cover the list).
        if (!app.narrow) app.focus_composer_ext = true;
    } else if (c.name == "Copy text") {
        ImGui::SetClipboardText(c.text.c_str());
        app.pending_notice = app::PendingNotice{"Copied.", false};
    } else if (c.name == "Pin") {
        app.net.ws(CM{CM::PinMessage{c.message_id}});
    } else if (c.name == "Edit") {
        app.editing = std::pair{c.message_id, c.text};
        app.focus_edit = true;
    } else if (c.name == "Delete") {
        std::optional<std::string> peer;
        // Stays empty in a room; only a private conversation has a peer to name.
        if (app.view.is_pm()) peer = app.view.peer;
        app.confirm = app::confirm::DeleteMessage{c.message_id, peer};
    }
}

// Decides whether this row's toolbar shows. On a narrow window a tap on the bubble toggles it;
// otherwise it follows the pointer, and its state is remembered by row and message from one frame
// to the next.
void row_toolbar(app::App& app, kit::Id list, const app::Msg& msg, const Thread& thread, const ImRect& row,
                 const ImRect& column, const ImRect& bubble, bool bubble_clicked) {
    // An inverted rectangle means the row has no bubble, and the column takes its place.
    const ImRect anchor = bubble.Min.x <= bubble.Max.x ? bubble : column;
    const float w = toolbar_width(actions_of(msg, thread.room).size());
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect clip = window->InnerClipRect;
    const std::int64_t key = message_key(msg.id);
    if (app.narrow) {
        // The toolbar belongs to the row tapped, not to every row of its message.
        const kit::Id tapped = kit::id_of(kit::id_of("msg-toolbar-phone"), "row");
        if (bubble_clicked) {
            app.toggle_actions(msg.id);
            kit::remember<kit::Id>(tapped, list);
        }
        // Two rows can show the same message, so the id of the tapped row has to match as well.
        if (app.actions_for != msg.id || kit::recall<kit::Id>(tapped).value_or(list) != list) return;
        const ImVec2 at = phone_toolbar_pos(anchor, w, msg.mine, clip.Min.x, clip.Max.x, clip.Max.y);
        const kit::Id area = kit::id_of(kit::id_of(list, "msg-toolbar-phone"), "message", key);
        kit::begin_area_sized(area, at, {w, k_height});
        const ImRect r = kit::allocate({w, k_height});
        Toolbar t = toolbar_of(app, msg, thread, r);
        t.row = list;
        t.enabled = true;
        toolbar_at(list, ImGui::GetWindowDrawList(), t);
        kit::end_area();
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    const kit::Id wheel_at = kit::id_of(kit::id_of("messages"), "wheel-at");
    // One time for all rows, as the wheel moves them together.
    if (io.MouseWheel != 0 || io.MouseWheelH != 0) kit::remember_float(wheel_at, static_cast<float>(ImGui::GetTime()));
    const ImRect rect = desktop_toolbar_rect(anchor, w, msg.mine, clip.Min.x, clip.Max.x, clip.Min.y, clip.Max.y);
    const kit::Id up = kit::id_of(list, "msg-toolbar-up", key);
    ImRect zone = row;
    // While the toolbar is up the zone spans row and toolbar with the gap between them, so the
    // pointer can travel to a button without closing it.
    if (kit::recall<bool>(up).value_or(false)) zone.Add(rect);
    // The row whose toolbar was up last keeps it while its reaction menu is open.
    const kit::Id last_up = kit::id_of(kit::id_of("msg-toolbar"), "row");
    const bool reaction_open = app.reaction_menu == msg.id && kit::recall<kit::Id>(last_up).value_or(list) == list;
    const ImVec2 m = io.MousePos;
    bool show = reaction_open;
    if (ImGui::IsMousePosValid(&m) && zone.Contains(m) && clip.Contains(m) && !reaction_open) {
        const bool list_on_top = GImGui->HoveredWindow == window;
        const float last_wheel = kit::recall_float(wheel_at).value_or(-1e9f);
        // For 0.3 s after the wheel no toolbar shows, or they would flash up as rows pass under
        // the pointer.
        const bool settled = ImGui::GetTime() - last_wheel >= 0.3;
        // An open menu or card owns the pointer's attention: no toolbar
        // opens around it for the row the pointer happens to rest on.
        show = list_on_top && settled && !ImGui::IsMouseDragging(ImGuiMouseButton_Left) && !kit::floating_open();
    }
    // Stored when false too, since the next frame reads it to size the zone.
    kit::remember<bool>(up, show);
    if (show && !reaction_open) kit::remember<kit::Id>(last_up, list);
    const float opacity = kit::animate_bool(kit::id_of(list, "msg-toolbar", key), show, 0.12f);
    // A hidden toolbar is queued until its fade has reached 0, with its buttons disabled by then.
    if (opacity <= 0) return;
    Toolbar t = toolbar_of(app, msg, thread, rect);
    t.row = list;
    t.enabled = show;
    t.opacity = opacity;
    queued().push_back(std::move(t));
}

// Paints after the rows into the current window, so that a toolbar lies over the neighbouring
// rows. The queue is emptied as it is taken, otherwise old toolbars would be drawn again in the
// next frame.
void draw_toolbars(app::App&, kit::Id list) {
    auto jobs = std::exchange(queued(), {});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (const auto& t : jobs) {
        theme::Opacity fade(t.opacity);
        toolbar_at(list, dl, t);
    }
}

}  // namespace tarnwick::ui::chat
