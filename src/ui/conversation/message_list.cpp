#include "ui/conversation/message_list.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "app/app.hpp"
#include "base/repaint.hpp"
#include "theme/fonts.hpp"
#include "theme/painters.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/conversation/message_actions.hpp"
#include "ui/conversation/message_row.hpp"
#include "ui/conversation/plan.hpp"
#include "ui/conversation/row_heights.hpp"
#include "kit/anim.hpp"
#include "kit/fold.hpp"
#include "kit/input.hpp"
#include "kit/interact.hpp"
#include "kit/keep.hpp"
#include "kit/memory.hpp"
#include "kit/paint_slot.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::ui::chat {
namespace {

// Rows this far beyond the visible part are laid out too, so a row is
// measured before it scrolls into view.
constexpr float k_band = 240;
constexpr float k_follow_seconds = 1.5f;
constexpr std::uint32_t k_jump_pages = 60;
const theme::Rgba k_unread_text = theme::rgba(0xFF6B81FF);
const theme::Rgba k_unread_rule = theme::rgba(0x8C3B478C);
const char* const k_loading = "Loading earlier messages\xE2\x80\xA6";

float to_32nds(float v) { return std::round(v * 32.f) / 32.f; }

std::shared_ptr<const theme::Galley> text_of(std::string_view text, theme::Rgba colour, float size, int weight) {
    return theme::layout_cached(theme::job(text, colour, size, weight));
}

void label_centred(kit::Id id, float left, float width, float y, std::string_view text, theme::Rgba colour,
                   float size, int weight = 400) {
    auto g = text_of(text, colour, size, weight);
    const float x = left + std::round((width - g->width) * 0.5f);
    ImRect r({x, y}, {x + g->width, y + g->height});
    kit::interact(id, r, kit::Sense::Hover, {kit::Role::Label, text});
    if (ImGui::IsRectVisible(r.Min, r.Max)) theme::paint_galley(ImGui::GetWindowDrawList(), *g, r.Min);
}

std::string room_name(const app::App& app) {
    for (const auto& r : app.rooms)
        if (r.id == app.view.room) return r.name;
    return fmt::format("Room {}", app.view.room);
}

// The list's geometry in content coordinates (0 is the top of the scroll
// content) and screen coordinates of the frame being drawn.
struct Geometry {
    float x0 = 0, y0 = 0;  // screen position of content (0, 0)
    float left = 0, width = 0;  // the list body
    float rows = 0;       // content y of the first row's top
};

// Day separator and "NEW MESSAGES" line; each returns the height it took.
float day_separator(const std::string& day, const std::chrono::year_month_day& today, float left, float width,
                    float y, std::uint32_t key) {
    const theme::Palette& p = theme::active();
    const std::string label = day_label(day, today);
    auto g = text_of(label, p.text_faint, 11.5f, 600);
    const float w = g->width + 28;
    const float top = y + 14;
    const float cx = left + width * 0.5f;
    ImRect pill({cx - w * 0.5f, top}, {cx + w * 0.5f, top + 22});
    kit::interact(kit::id_of(kit::id_of("messages"), "day", key), pill, kit::Sense::Hover, {kit::Role::Label, label});
    if (ImGui::IsRectVisible(pill.Min, pill.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        kit::fill_rect(dl, pill, kit::k_pill, p.surface);
        kit::stroke_inside(dl, pill, kit::k_pill, 1, p.border);
        theme::paint_galley(dl, *g, {cx - g->width * 0.5f, top + (22 - g->height) * 0.5f});
    }
    return 14 + 22 + 8;
}

float unread_line(float left, float width, float y, ImRect& row) {
    const float top = y + 10;
    row = ImRect({left, top}, {left + width, top + 14});
    kit::interact(kit::id_of("new-messages"), row, kit::Sense::Hover, {kit::Role::Label, "NEW MESSAGES"});
    if (ImGui::IsRectVisible(row.Min, row.Max)) {
        theme::LayoutJob job = theme::job("NEW MESSAGES", k_unread_text, 11.5f, 700);
        for (auto& s : job.sections) s.format.extra_letter_spacing = 0.46f;
        auto g = theme::layout_cached(job);
        const float tw = g->width - 0.46f;
        const float tx = left + (width - tw) * 0.5f;
        const float cy = row.GetCenter().y;
        ImDrawList* dl = ImGui::GetWindowDrawList();
        theme::paint_galley(dl, *g, {tx, cy - g->height * 0.5f});
        const ImU32 rule = kit::to_draw(k_unread_rule);
        dl->AddRectFilled({left, cy - 0.5f}, {std::max(left, tx - 10), cy + 0.5f}, rule);
        dl->AddRectFilled({std::min(left + width, tx + tw + 10), cy - 0.5f}, {left + width, cy + 0.5f}, rule);
    }
    return 10 + 14 + 6;
}

void empty_state(float left, float width, float y, const std::string& title, const std::string& hint) {
    const theme::Palette& p = theme::active();
    y += 14;
    ImRect icon({left + width * 0.5f - 14, y}, {left + width * 0.5f + 14, y + 28});
    kit::paint_icon(ImGui::GetWindowDrawList(), icon, icons::Icon::Message, p.text_faint);
    y += 28 + 8;
    label_centred(kit::id_of("empty-title"), left, width, y, title, p.text, 15, 600);
    y += text_of(title, p.text, 15, 600)->height + 4;
    label_centred(kit::id_of("empty-hint"), left, width, y, hint, p.text_muted, 13);
    y += text_of(hint, p.text_muted, 13, 400)->height + 6;
    ImGui::SetCursorScreenPos({left, y});
    ImGui::ItemSize(ImVec2{width, 0});
}

void loading_row(float x0, float width, float y) {
    const theme::Palette& p = theme::active();
    auto g = text_of(k_loading, p.text_faint, 12.5f, 400);
    const float w = g->width + 22;
    const float left = x0 + std::round((width - w) * 0.5f);
    const float h = std::max(14.f, g->height);
    const float cy = y + h * 0.5f;
    kit::paint_spinner_in(ImGui::GetWindowDrawList(), ImRect({left, cy - 7}, {left + 14, cy + 7}), p.text_faint);
    ImRect r({left + 22, y + (h - g->height) * 0.5f}, {left + w, y + (h + g->height) * 0.5f});
    kit::interact(kit::id_of("messages-loading"), r, kit::Sense::Hover, {kit::Role::Label, k_loading});
    theme::paint_galley(ImGui::GetWindowDrawList(), *g, r.Min);
}

// What stands before a row's message: the unread line and the day separator.
float lead_height(const Item& item) { return (item.unread ? 30.f : 0.f) + (item.day ? 44.f : 0.f); }

float loading_height() { return 14 + std::max(14.f, text_of(k_loading, theme::WHITE, 12.5f, 400)->height) + 4; }

// The jump pill stands 14 points above the list's bottom and is 32 high.
constexpr float k_pill_room = 14 + 32;

struct NoticeStamp {
    NoticeRoom room;
    int frame = -1;
};

// The jump pill; true when clicked.
bool jump_pill(kit::Id list, const ImRect& visible, std::uint32_t count) {
    const theme::Palette& p = theme::active();
    const std::string text = pill_text(count);
    auto g = text_of(text, theme::WHITE, 12.8f, 600);
    const float w = g->width + 45;
    const float cx = visible.GetCenter().x;
    ImRect r({cx - w * 0.5f, visible.Max.y - k_pill_room}, {cx + w * 0.5f, visible.Max.y - 14});
    const kit::Id id = kit::id_of(list, "jump-pill");
    kit::cover(id, r);
    const kit::Response resp = kit::interact(id, r, kit::Sense::Click, {kit::Role::Button, text});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImRect s = r;
    s.Translate({0, 8});
    kit::shadow(dl, s, kit::k_pill, kit::scaled(p.shadow, 0.7f), 26);
    const float lift = resp.hovered ? 1.08f : 1.f;
    theme::gradient_rect(dl, kit::to_theme(r), theme::CornerRadius::all(255), kit::scaled(p.accent_grad_start, lift),
                         kit::scaled(p.accent_grad_end, lift));
    kit::stroke_inside(dl, r, kit::k_pill, 1, theme::rgba(0x24242424));
    kit::paint_icon(dl, kit::square_at({r.Min.x + 17.5f, r.GetCenter().y}, 15), icons::Icon::ChevronDown,
                    theme::WHITE);
    theme::paint_galley(dl, *g, {r.Min.x + 31, r.GetCenter().y - g->height * 0.5f});
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

}  // namespace

std::optional<NoticeRoom> notice_room() {
    const auto stamp = kit::recall<NoticeStamp>(kit::id_of(kit::id_of("messages"), "notice-room"));
    if (!stamp || stamp->frame != ImGui::GetFrameCount()) return std::nullopt;
    return stamp->room;
}

const Thread& kept_thread(const app::App& app, bool room) {
    // Made again only when a name it is made of changes: with a thousand
    // members, sorting their names is most of a frame's own work.
    struct Kept {
        std::optional<std::uint64_t> made_of;
        Thread thread;
    };
    Kept& kept = kit::keep<Kept>(kit::id_of(kit::id_of("messages"), "thread"));
    kit::Fold f;
    for (const auto& u : app.room_users) f.add(std::string_view(u.name));
    f.add(app.room_users.size());
    for (const auto& m : app.members) f.add(std::string_view(m.name));
    f.add(app.members.size());
    f.add(app.view.is_pm() ? std::optional<std::string>(app.contact_name(app.view.peer)) : std::nullopt);
    f.add(app.me ? std::optional<std::string>(app.me->name) : std::nullopt);
    f.add(static_cast<std::uint64_t>(room) << 1 | static_cast<std::uint64_t>(app.narrow));
    if (kept.made_of != f.value) {
        kept.thread = thread_of(app, room);
        kept.made_of = f.value;
    }
    return kept.thread;
}

Thread thread_of(const app::App& app, bool room) {
    std::vector<std::string> names;
    for (const auto& u : app.room_users) names.push_back(u.name);
    for (const auto& m : app.members) names.push_back(m.name);
    if (app.view.is_pm()) names.push_back(app.contact_name(app.view.peer));
    if (app.me) names.push_back(app.me->name);
    Thread t;
    t.names = mention_names(std::move(names));
    t.me = app.me ? app.me->name : std::string("You");
    t.room = room;
    t.narrow = app.narrow;
    return t;
}

void messages(app::App& app, bool room) {
    const theme::Palette& p = theme::active();
    const double now = ImGui::GetTime();
    const kit::Id list = kit::id_of("messages");
    RowHeights& kept = kit::keep<RowHeights>(kit::id_of(list, "rows"));
    const app::View open = app.view;
    const ImGuiIO& io = ImGui::GetIO();

    // A. Start of the frame.
    const ImRect last_visible = kit::recall_rect(kit::id_of(list, "visible")).value_or(ImRect{});
    const bool jump = std::exchange(app.jump_bottom, false);
    const bool scrolled = (std::abs(kit::scroll_delta().y) > 0.5f && last_visible.Contains(io.MousePos)) ||
                          (ImGui::IsMouseDragging(ImGuiMouseButton_Left) && last_visible.Contains(io.MouseClickedPos[0]));
    if (jump) {
        app.older_asked_at = now + k_follow_seconds;
        app.at_bottom = true;
    } else if (scrolled) {
        app.older_asked_at = 0;
        app.at_bottom = false;
    }
    std::optional<std::string> target;
    if (app.scroll_to && !(app.scroll_to->view == open)) app.scroll_to.reset();
    if (app.scroll_to) {
        target = app.scroll_to->message_id;
        app.older_asked_at = 0;
        app.at_bottom = false;
    }
    std::optional<std::string> flash;
    if (app.highlight && app.highlight->second > now) {
        flash = app.highlight->first;
        repaint::request();
    }
    std::string unread;
    if (app.unread_line && !(app.unread_line->first == open)) {
        app.unread_line.reset();
        app.unread_line_set = false;
    } else if (app.unread_line) {
        unread = app.unread_line->second;
    }
    const bool unread_jump = !target && !unread.empty() && app.unread_line_set;
    const bool follow = !target && !unread_jump && (app.at_bottom || app.older_asked_at > now || jump);
    if (jump) repaint::request();
    const auto [more, loading] = app.older_state();
    const Thread& thread = kept_thread(app, room);
    const bool settling = app.settle_frames > 0;
    if (settling) {
        --app.settle_frames;
        repaint::request();
    }

    std::vector<app::Msg>* store = nullptr;
    if (room) store = &app.room_msgs;
    else if (auto it = app.pm_msgs.find(open.peer); it != app.pm_msgs.end()) store = &it->second;
    std::vector<app::Msg> msgs;
    if (store) msgs = std::move(*store);

    const std::vector<Item>& items = kept.plan_rows(open, msgs, app.muted, unread);
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float margin = std::clamp(avail.x * 0.04f, 10.f, 40.f);
    const float body_w = std::max(0.f, avail.x - 2 * margin);
    kept.sync(open, items, msgs, body_w);
    const std::vector<float>& tops = kept.tops();  // as of the frame's start
    const std::size_t n = items.size();

    // Where the rows start in the content: the loading row, the space that
    // keeps a short history at the bottom, the frame's top and the note.
    const float loading_h = loading ? loading_height() : 0.f;
    float bottom_space = 0;
    if (!msgs.empty()) {
        const float s = avail.y - app.list_height;
        if (s > 1 && !jump) bottom_space = to_32nds(s);
    } else {
        bottom_space = to_32nds(avail.y * 0.3f);
    }
    const bool note = !msgs.empty() && !loading && !more;
    const std::string note_text = room ? fmt::format("This is the very beginning of {}.", room_name(app))
                                       : std::string("This is the beginning of your conversation.");
    const float note_h = note ? 4 + text_of(note_text, p.text_faint, 12.5f, 400)->height + 6 : 0.f;
    const float list_top = loading_h + bottom_space;
    const float rows_origin = list_top + 18 + note_h;

    // B. The scroll area. Where the row kept still last frame stands now
    // says how far the content moved under the view since (rows put above
    // it, heights above it measured, the loading row gone): the area moves
    // with it, whatever the scroll did meanwhile.
    kit::ScrollOptions options;
    options.stick_to_end = true;
    if (n > 0) options.content = rows_origin + tops[n] + 10;
    std::optional<std::size_t> still;
    if (kept.anchor_view == open) still = kept.row_of(kept.anchor_id);
    if (still) {
        const float shift = rows_origin + tops[*still] + lead_height(items[*still]) - kept.anchor_y;
        if (std::abs(shift) > 0.01f) options.shift = shift;
    }
    std::optional<kit::Opacity> hidden;
    if (settling) hidden.emplace(0.f);
    kit::begin_scroll(list, options);
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImRect visible = w->InnerRect;
    const float scroll = w->Scroll.y;
    const float vis_h = visible.GetHeight();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float body_left = origin.x + margin;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});

    if (loading) loading_row(origin.x, avail.x, origin.y + 14);
    if (note)
        label_centred(kit::id_of("beginning-note"), body_left, body_w, origin.y + list_top + 18 + 4, note_text,
                      p.text_faint, 12.5f);
    if (msgs.empty() && !app.stick_bottom) {
        if (room)
            empty_state(body_left, body_w, origin.y + list_top + 18, fmt::format("Welcome to {}", room_name(app)),
                        "No messages yet. Say hello to get things going.");
        else
            empty_state(body_left, body_w, origin.y + list_top + 18, "No messages yet",
                        "Say hello \xE2\x80\x94 they will be notified.");
    }

    // C. The rows near the visible part: from the row at the top downwards,
    // then upwards from it, so a row measured above the view moves nothing
    // that is shown.
    const auto today = local_today();
    std::optional<ImRect> target_rect, unread_rect;
    std::optional<std::size_t> target_row, unread_row;
    // The rows drawn this frame and their tops: a few dozen, however long
    // the history is.
    std::unordered_map<std::size_t, float> drawn_top;
    std::vector<std::size_t> placed;
    auto draw_item = [&](std::size_t k, float y) {
        const Item& item = items[k];
        const app::Msg& m = msgs[item.msg];
        const float top = y;
        if (item.unread) {
            ImRect line;
            y += unread_line(body_left, body_w, origin.y + y, line);
            unread_rect = line;
            unread_row = k;
        }
        if (item.day) y += day_separator(m.day, today, body_left, body_w, origin.y + y, item.msg);
        const bool flashing = flash && m.id == *flash;
        kit::PaintSlot slot;
        if (flashing) slot = kit::reserve_paint(ImGui::GetWindowDrawList());
        ImGui::SetCursorScreenPos({body_left, origin.y + y});
        const float row_top = origin.y + y;
        // A message shown twice gets ids of its own for each later row.
        const kit::Id row_ids = item.again ? kit::id_of(list, "again", item.again) : list;
        const float row_bottom = m.call_log ? call_line(row_ids, m, body_left, body_w)
                                            : message_row(app, row_ids, m, thread, item.continuation, body_left, body_w).bottom;
        if (flashing) {
            const float t = std::clamp(static_cast<float>((app.highlight->second - now) / 1.5), 0.f, 1.f);
            const ImRect f({body_left - 8, row_top - 3}, {body_left + body_w + 8, row_bottom + 3});
            kit::fill_paint(slot, [&](ImDrawList* dl) { kit::fill_rect(dl, f, 8, kit::scaled(p.accent_soft, t)); });
            // Logged, not an item: it must not take the pointer from the row.
            kit::log_widget({kit::id_of(list, "flash"), kit::Role::Other, "Highlighted message", f});
        }
        if (target && m.id == *target) {
            target_rect = ImRect({body_left, row_top}, {body_left + body_w, row_bottom});
            target_row = k;
        }
        drawn_top[k] = top;
        placed.push_back(k);
        if (!w->SkipItems) kept.measured(k, row_bottom - origin.y - top);
    };
    const float view_top = scroll, view_bottom = scroll + vis_h;
    // The row kept still stands where its kept top puts it (else the row at
    // the top of the view does); rows above it are laid out upwards, so
    // their measuring moves nothing below.
    std::size_t pivot = row_at(tops, view_top - rows_origin);
    if (still && rows_origin + tops[*still] <= view_bottom + k_band &&
        rows_origin + tops[*still + 1] >= view_top - k_band)
        pivot = *still;
    for (std::size_t k = pivot; k < n; ++k) {
        const float y = k == pivot ? rows_origin + tops[k] : drawn_top.at(k - 1) + kept.heights[k - 1];
        if (y > view_bottom + k_band) break;
        draw_item(k, y);
    }
    float up = pivot < n ? rows_origin + tops[pivot] : rows_origin + tops[n];
    for (std::size_t k = std::min(pivot, n); k-- > 0;) {
        if (up < view_top - k_band) break;
        const float bottom = up;
        {
            // A row never measured that would show is drawn unseen once and
            // shown from the next frame at the place its height gives it.
            std::optional<kit::Opacity> unseen;
            if (!kept.known[k] && bottom > view_top) {
                unseen.emplace(0.f);
                repaint::request();
            }
            draw_item(k, bottom - kept.heights[k]);
        }
        up = bottom - kept.heights[k];
        drawn_top[k] = up;
    }
    // A jump target and the unread line are drawn wherever they are, so the
    // list knows where to scroll.
    for (std::size_t k = 0; (target || unread_jump) && k < n; ++k) {
        if (drawn_top.contains(k)) continue;
        const app::Msg& m = msgs[items[k].msg];
        if ((target && m.id == *target) || (unread_jump && items[k].unread)) draw_item(k, rows_origin + tops[k]);
    }
    draw_toolbars(app, list);
    const float rows_end = rows_origin + std::accumulate(kept.heights.begin(), kept.heights.end(), 0.f);
    ImGui::SetCursorScreenPos({origin.x, origin.y + rows_end});
    ImGui::ItemSize(ImVec2{avail.x, 10});

    // F. After the last message.
    if (scrolled) kept.heading_id.clear();
    std::optional<std::size_t> heading;
    if (!kept.heading_id.empty() && now < kept.heading_until) heading = kept.row_of(kept.heading_id);
    if (target) {
        if (target_rect) {
            kit::scroll_to_rect(*target_rect, kit::Align::Centre, true);
            heading = target_row;
            kept.heading_id = *target;
            kept.heading_until = now + 0.4;
            app.highlight = std::pair{*target, now + 1.5};
            app.scroll_to.reset();
            repaint::request();
        } else {
            const bool listed = std::any_of(msgs.begin(), msgs.end(), [&](const app::Msg& m) { return m.id == *target; });
            const bool pending = !listed && more ? (app.scroll_to->tries < k_jump_pages || loading) : loading;
            if (!pending) {
                app.scroll_to.reset();
                app.pending_notice = app::PendingNotice{"That message is not in the loaded history.", false};
            }
        }
    }
    if (follow) {
        kit::scroll_to(rows_end + 10 - vis_h, false);
        if (n > 0) heading = n - 1;
    }
    if (unread_jump && unread_rect) {
        ImRect r = *unread_rect;
        r.Min.y -= 12;
        r.Max.y += 12;
        kit::scroll_to_rect(r, kit::Align::Start, false);
        heading = unread_row;
        if (app.settle_frames == 0) app.unread_line_set = false;
        app.older_asked_at = 0;
        app.at_bottom = false;
        repaint::request();
    }
    // The row kept still into the next frame: the one a move asked for is
    // headed to, else the one at the top of the view.
    kept.anchor_view = open;
    kept.anchor_id.clear();
    auto keep_row = [&](std::size_t k) {
        kept.anchor_id = kept.ids[k];
        const auto at = drawn_top.find(k);
        kept.anchor_y = (at != drawn_top.end() ? at->second : rows_origin + tops[k]) + lead_height(items[k]);
    };
    if (heading && *heading < n) {
        keep_row(*heading);
    } else if (!placed.empty()) {
        // The lowest row starting at or above the view's top; at the very
        // top of the history, the first row drawn.
        std::optional<std::size_t> at_top, first;
        for (std::size_t k : placed) {
            const float top = drawn_top.at(k);
            if (top <= view_top && (!at_top || top >= drawn_top.at(*at_top))) at_top = k;
            if (!first || top < drawn_top.at(*first)) first = k;
        }
        keep_row(at_top.value_or(*first));
    }

    // The pill stands inside the scroll area so that it, not the rows
    // under it, takes the pointer.
    const bool at_end_now = scroll >= rows_end + 10 - vis_h - 6;
    const bool pill = !at_end_now && app.below.first == open && app.below.second != 0;
    if (pill && jump_pill(list, visible, app.below.second)) {
        app.below.second = 0;
        app.jump_bottom = true;
    }
    // Stamped with the frame: a list left behind gives no place to notices.
    kit::remember_quietly(kit::id_of(list, "notice-room"),
                          NoticeStamp{{visible, visible.Max.y - (pill ? k_pill_room : 0.f) - 16}, ImGui::GetFrameCount()});
    const float height = rows_end - list_top + 28;
    if (std::abs(height - app.list_height) > 0.5f) repaint::request();
    app.list_height = height;
    ImGui::PopStyleVar();
    if (store) *store = std::move(msgs);
    else if (!msgs.empty()) app.pm_msgs[open.peer] = std::move(msgs);
    apply_row_choice(app);

    // H. After the scroll area.
    const kit::ScrollOutput out = kit::end_scroll();
    kit::remember_rect(kit::id_of(list, "visible"), out.visible);
    const float content = out.content_size.y;
    if (app.older_anchor && std::abs(content - app.older_anchor->first) > 0.5f) {
        app.older_anchor.reset();
        repaint::request();
    }
    // The follow window draws on only while the list still moves under it
    // (the offset or the content height changed since the last frame: rows
    // measured, a picture in); once still, its end has settled.
    const bool moved = std::abs(out.offset - app.list_metrics.first) > 0.5f ||
                       std::abs(content - app.list_metrics.second) > 0.5f;
    if (follow && app.older_asked_at > now && moved) repaint::request();
    app.list_metrics = {out.offset, content};
    const bool at_end = out.offset >= content - out.visible.GetHeight() - 6;
    app.autoscroll = at_end;
    if (scrolled && !jump) app.at_bottom = at_end;
    if (at_end) app.below.second = 0;
    if (app.scroll_to) {
        const auto [has_more, busy] = app.older_state();
        if (app.scroll_to->tries < k_jump_pages && has_more && !busy) {
            app.load_older();
            if (app.older_state().second && app.scroll_to) ++app.scroll_to->tries;
        }
        repaint::request();
    }
    if ((out.offset < 80 || content <= out.visible.GetHeight() + 1) && !follow && !app.older_anchor) app.load_older();
}

}  // namespace tarnwick::ui::chat
