/*
 * Runs one text edit per call in immediate mode: the state stored under the widget id is matched
 * to the caller's string, fed this frame's focus, pointer and key input, then scrolled, painted
 * and logged. TextEdit works on decoded characters, and the caller's UTF-8 string is rewritten
 * only when an input step reports a change. The galley is laid out before input, because clicks
 * and drags are resolved against it, and again after a change so that scrolling and painting see
 * the new text. States are kept per ImGui context, and a cursor set from outside waits in them
 * until the edit next draws.
 */
#include "kit/editor.hpp"
#include "base/utf8.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/context.hpp"
#include "kit/focus.hpp"
#include "kit/input.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "base/repaint.hpp"
#include "kit/text_edit.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick::ui::kit {
namespace {

constexpr char32_t k_bullet = U'\u2022';
// Editors not drawn for this many frames are forgotten (salted ids of rows
// that scrolled away); a field drawn every frame keeps its state.
constexpr int k_forget_after_frames = 600;

// Seconds for one full on-and-off cycle, shared by the edits of all contexts; 0 means a steady
// caret.
float g_blink_period = 1.2f;

struct EditorState {
    explicit EditorState(bool multiline) : edit(multiline), multiline(multiline) {}
    TextEdit edit;
    bool multiline;
    std::string synced;  // the caller's text as last seen
    // Tells a new state from one synced to an empty string, since `synced` starts out empty as
    // well.
    bool seen_text = false;
    // Single-line edits use only scroll_x and multi-line edits only scroll_y.
    float scroll_x = 0, scroll_y = 0;
    // ImGui time at which the blink phase starts; moved to now on focus, edits and cursor moves,
    // so the caret is visible right after each.
    double blink_start = 0;
    bool dragging = false;
    bool active = false;  // held the focus at the end of its last frame
    // Set by set_edit_cursor and consumed by the next draw, once the text it refers to has been
    // loaded.
    std::optional<EditCursor> pending;
    bool placed = false;  // the cursor was put somewhere (by the user or from outside)
    int last_frame = 0;
    // Below 0 until a height has been measured, so the first draw is not taken for a change of
    // height.
    float last_height = -1;
};

struct Editors {
    std::unordered_map<Id, EditorState> states;
    int swept_frame = 0;
};

// Keyed by context because widget ids and frame counts mean something only within one context.
std::unordered_map<ImGuiContext*, std::unique_ptr<Editors>>& registry() {
    static std::unordered_map<ImGuiContext*, std::unique_ptr<Editors>> r;
    return r;
}

// Needs a current context. The shutdown hook is added once, together with the entry, and drops the
// states with their context; a later context at the same address therefore starts empty.
Editors& editors() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    auto& slot = registry()[ctx];
    if (!slot) {
        slot = std::make_unique<Editors>();
        ImGuiContextHook hook;
        hook.Type = ImGuiContextHookType_Shutdown;
        hook.Callback = [](ImGuiContext* c, ImGuiContextHook*) { registry().erase(c); };
        ImGui::AddContextHook(ctx, &hook);
    }
    return *slot;
}

// Sweeps before the lookup, so the returned reference cannot be erased by the sweep. With the last
// sweep at frame 1000, the next one runs at 1601 at the earliest and drops states last drawn at
// frame 1000 or before. The caller must stamp last_frame itself.
EditorState& state_of(Id id, bool multiline) {
    Editors& e = editors();
    const int frame = ImGui::GetFrameCount();
    if (frame - e.swept_frame > k_forget_after_frames) {
        e.swept_frame = frame;
        std::erase_if(e.states, [&](const auto& kv) { return frame - kv.second.last_frame > k_forget_after_frames; });
    }
    auto it = e.states.find(id);
    // An edit that switches between single- and multi-line starts over with a fresh state, because
    // TextEdit is given its kind when it is constructed.
    if (it == e.states.end() || it->second.multiline != multiline) {
        if (it != e.states.end()) e.states.erase(it);
        it = e.states.emplace(id, EditorState(multiline)).first;
    }
    return it->second;
}

// A password gets one bullet per character, so character indices in the galley still match those
// of the real text.
theme::LayoutJob edit_job(const std::u32string& chars, const EditOptions& o, float width) {
    std::string shown = o.password ? utf8::encode(std::u32string(chars.size(), k_bullet)) : utf8::encode(chars);
    theme::LayoutJob job = theme::job(shown, o.colour, o.font_size, o.weight);
    // The caret walks the text as typed: right-to-left runs stay in that order here.
    job.visual_order = false;
    // Only multi-line edits set a wrap width here; a single line may run past its area and is
    // scrolled sideways.
    if (o.multiline) {
        job.sections[0].format.line_height = std::round(o.font_size * 1.35f);
        job.sections[0].format.valign = theme::VAlign::Center;
        job.wrap.max_width = std::max(1.f, width);
        job.wrap.break_anywhere = false;
    }
    return job;
}

// Must use the same formula as the line height in edit_job: a font size of 15 gives 20.25, rounded
// to 20 points.
float row_height(const EditOptions& o) { return o.multiline ? std::round(o.font_size * 1.35f) : o.font_size; }

// The x of character `index` on `row` (its left edge; the row's end past it).
float x_in_row(const theme::Row& row, std::size_t index) {
    // `index` must not lie before the row, since the unsigned difference would wrap round. On a
    // row starting at character 10 with 5 glyphs, index 12 gives the third glyph's left edge and
    // 15 the right edge of the last.
    const std::size_t col = index - row.first_char;
    if (col < row.glyphs.size()) return row.glyphs[col].x;
    return row.glyphs.empty() ? row.left : row.glyphs.back().x + row.glyphs.back().advance;
}

// Takes the two ends in either order and cuts the half-open range into one bar per row. For 3 to
// 12 over rows holding characters 0 to 9 and 10 to 19, the bars cover 3 to 9 and 10 to 11.
void paint_selection(ImDrawList* dl, const theme::Galley& g, ImVec2 origin, std::size_t a, std::size_t b, Rgba fill,
                     float newline_width) {
    if (a == b) return;
    if (a > b) std::swap(a, b);
    for (const theme::Row& row : g.rows) {
        const std::size_t rs = row.first_char, re = row.first_char + row.char_count;
        const std::size_t from = std::max(a, rs), to = std::min(b, re);
        if (from >= to) continue;
        const float x0 = x_in_row(row, from);
        float x1 = x_in_row(row, std::min(to, rs + row.glyphs.size()));
        // A selection that runs through the row's line break is drawn newline_width longer, which
        // tells it from one that stops at the last glyph.
        if (row.ends_with_newline && to == re) x1 += newline_width;
        dl->AddRectFilled({origin.x + x0, origin.y + row.top}, {origin.x + x1, origin.y + row.top + row.height},
                          to_draw(fill));
    }
}

}  // namespace

// Negative periods become 0, so the painting code has to test only for a positive period before it
// divides time by it.
void set_caret_blink(float period_seconds) { g_blink_period = std::max(0.f, period_seconds); }

// A pending cursor wins over the live one, so reading straight after set_edit_cursor returns what
// was set, not yet clamped to the text.
std::optional<EditCursor> edit_cursor(Id id) {
    Editors& e = editors();
    auto it = e.states.find(id);
    if (it == e.states.end()) return std::nullopt;
    if (it->second.pending) return it->second.pending;
    return EditCursor{it->second.edit.cursor(), it->second.edit.anchor()};
}

// An id that has no state yet gets a single-line one just to hold the position; edit_text moves it
// over if the edit turns out to be multi-line. A second call before the next draw replaces the
// first.
void set_edit_cursor(Id id, std::size_t cursor, std::optional<std::size_t> anchor) {
    Editors& e = editors();
    auto it = e.states.find(id);
    if (it == e.states.end()) it = e.states.emplace(id, EditorState(false)).first;
    it->second.pending = EditCursor{cursor, anchor.value_or(cursor)};
}

// Stays false for a single-line edit that ends on Enter, as the focus is already gone by then;
// such callers look at `submitted`.
bool entered(const EditResponse& r) { return r.focused && r.enter; }

// Being ImGui's active id is what counts as editing. The steps below test it afresh each time,
// because an earlier step of the same frame may have taken or given it up.
EditResponse edit_text(Id id, std::string& text, const EditOptions& o) {
    ImGuiContext& g = *GImGui;
    ImGuiIO& io = g.IO;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    EditResponse out;

    // A cursor set before the first drawing kept the default kind: carry it over.
    std::optional<EditCursor> carried;
    // Read before state_of runs, which erases a state of the other kind along with its pending
    // cursor.
    if (auto it = editors().states.find(id); it != editors().states.end() && it->second.multiline != o.multiline)
        carried = it->second.pending;
    EditorState& st = state_of(id, o.multiline);
    if (carried) st.pending = carried;
    st.last_frame = g.FrameCount;
    // The edit's own changes are copied into `synced` further down, so only text changed by
    // someone else is loaded here.
    if (!st.seen_text || text != st.synced) {
        // A cursor at the end of the old text stays at the end of the new
        // one (a line given back to an empty composer, a draft put back).
        const bool at_end = st.seen_text && st.edit.cursor() == st.edit.text().size() &&
                            st.edit.anchor() == st.edit.cursor();
        st.edit.set_text(utf8::decode(text));
        if (at_end) st.edit.set_cursor(st.edit.text().size());
        st.synced = text;
        st.seen_text = true;
    }
    // Applied after the text is loaded, so the position refers to the new text and overrides the
    // stay-at-the-end rule above.
    if (st.pending) {
        st.edit.set_cursor(st.pending->cursor, st.pending->anchor);
        st.pending.reset();
        st.placed = true;
    }
    st.edit.set_limit(o.max_chars);

    const float width = o.width >= 0 ? o.width : available().x;
    auto galley = theme::layout_cached(edit_job(st.edit.text(), o, width));
    st.edit.set_layout(galley);
    const float row_h = row_height(o);
    // At font size 15, three minimum rows make 60 points; content of 140 under a max_height of 100
    // gives 100, and the remaining 40 are reached by scrolling.
    auto height_for = [&](const theme::Galley& gl) {
        if (!o.multiline) return o.height > 0 ? o.height : row_h;
        const float content = std::max(gl.height, static_cast<float>(std::max(1, o.min_rows)) * row_h);
        return o.max_height ? std::min(content, *o.max_height) : content;
    };
    // Measured before this frame's input, so a row added by typing enlarges the rectangle only on
    // the next frame.
    const float h = height_for(*galley);
    // A given rectangle is used without allocating, as the caller has already reserved the space.
    const ImRect rect = o.place ? *o.place : allocate({width, h});
    ImGui::ItemAdd(rect, id, nullptr, ImGuiItemFlags_NoNav);
    // The hit area may be larger than the text area, but pointer positions are still measured from
    // the text's origin.
    const bool hovered = !covered(id) && ImGui::ItemHoverable(o.hit ? *o.hit : rect, id, 0);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);

    // Screen position of the galley's top left corner. Pointer input and painting both go through
    // it, so a click lands on the glyph that is seen. A single line is centred: a galley 18 high
    // in an area of 44 starts 13 down.
    auto origin_of = [&](const theme::Galley& gl) {
        if (o.multiline) return ImVec2{rect.Min.x, rect.Min.y - st.scroll_y};
        return ImVec2{rect.Min.x - st.scroll_x, rect.Min.y + std::round((h - gl.height) * 0.5f)};
    };
    auto activate = [&] {
        ImGui::SetActiveID(id, window);
        ImGui::SetFocusID(id, window);
        ImGui::FocusWindow(window);
        st.blink_start = g.Time;
    };
    // Clears the active id only while it is still this edit's, so another widget that has become
    // active is left alone.
    auto deactivate = [&] {
        if (g.ActiveId == id) ImGui::ClearActiveID();
        st.dragging = false;
    };

    // Taken after the outside changes above, so the comparison below sees only moves made by this
    // frame's focus and input.
    const std::size_t cursor_before = st.edit.cursor(), anchor_before = st.edit.anchor();
    bool moved_by_pointer = false;

    // Behind a dialog or menu a field takes no key, click or focus: its
    // focus request waits until the layer in front has gone.
    const bool behind = behind_key_layer();
    if (behind && g.ActiveId == id) deactivate();
    // `behind` is tested first because take_focus_request uses the request up; the other order
    // would lose it behind a dialog.
    if (!behind && take_focus_request(id)) {
        if (g.ActiveId != id) activate();
        // A field focused from outside for the first time continues its text.
        if (!st.placed) st.edit.set_cursor(st.edit.text().size());
        st.placed = true;
    }
    const bool pressed_here = !behind && hovered && io.MouseClicked[0] && !moved_in_under_press(id);
    if (pressed_here) {
        if (g.ActiveId != id) activate();
        const ImVec2 at = origin_of(*galley);
        const float mx = io.MousePos.x - at.x, my = io.MousePos.y - at.y;
        // A double click selects a word; with Shift held the press goes to click() however often
        // it repeats.
        if (io.MouseClickedCount[0] >= 2 && !io.KeyShift) st.edit.select_word_at(mx, my);
        else st.edit.click(mx, my, io.KeyShift);
        st.dragging = true;
        st.placed = true;
        moved_by_pointer = true;
        ImGui::SetKeyOwner(ImGuiKey_MouseLeft, id);
    } else if (g.ActiveId == id && io.MouseClicked[0]) {
        deactivate();  // a press anywhere else ends editing
    }

    bool changed = false;
    if (g.ActiveId == id) {
        // Keeps ImGui's own navigation from acting on the arrows that move the caret. A
        // single-line edit leaves Up and Down to it.
        g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right);
        if (o.multiline) g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
        ImGui::SetKeyOwner(ImGuiKey_Home, id);
        ImGui::SetKeyOwner(ImGuiKey_End, id);
        // Other widgets stay hoverable while it edits, except during a drag.
        g.ActiveIdAllowOverlap = !io.MouseDown[0];
        // Raises WantTextInput for the next frame, which nothing_focused() also reads.
        g.WantTextInputNextFrame = 1;

        if (st.dragging) {
            // The frame of the press is left out, since the press itself has just set the cursor
            // or selected a word.
            if (io.MouseDown[0] && !pressed_here) {
                const ImVec2 at = origin_of(*galley);
                st.edit.drag(io.MousePos.x - at.x, io.MousePos.y - at.y);
                moved_by_pointer = true;
            } else if (!io.MouseDown[0]) {
                st.dragging = false;
            }
        }

        const bool shift = io.KeyShift;
        auto press = [](ImGuiKey k, Mods m = k_no_mods) { return key_pressed(k, m); };
        auto edit_key = [&](EditKey k, bool sh) { changed |= st.edit.key(k, sh); };
        // Each chord with the command key is tried before the plain key, so one press makes one
        // move.
        if (press(ImGuiKey_LeftArrow, k_command)) edit_key(EditKey::WordLeft, shift);
        else if (press(ImGuiKey_LeftArrow)) edit_key(EditKey::Left, shift);
        if (press(ImGuiKey_RightArrow, k_command)) edit_key(EditKey::WordRight, shift);
        else if (press(ImGuiKey_RightArrow)) edit_key(EditKey::Right, shift);
        if (o.multiline && press(ImGuiKey_UpArrow)) edit_key(EditKey::Up, shift);
        if (o.multiline && press(ImGuiKey_DownArrow)) edit_key(EditKey::Down, shift);
        if (press(ImGuiKey_Home, k_command)) edit_key(EditKey::TextStart, shift);
        else if (press(ImGuiKey_Home)) edit_key(EditKey::LineStart, shift);
        if (press(ImGuiKey_End, k_command)) edit_key(EditKey::TextEnd, shift);
        else if (press(ImGuiKey_End)) edit_key(EditKey::LineEnd, shift);
        if (press(ImGuiKey_Backspace, k_command)) edit_key(EditKey::WordBackspace, false);
        else if (press(ImGuiKey_Backspace)) edit_key(EditKey::Backspace, false);
        if (press(ImGuiKey_Delete)) edit_key(EditKey::Delete, false);
        if (press(ImGuiKey_A, k_command)) st.edit.select_all();
        // Passwords can be neither copied nor cut. Without a selection the clipboard keeps its
        // content, and the copy is made before cut() removes the text.
        if (!o.password && (press(ImGuiKey_C, k_command) || press(ImGuiKey_X, k_command)) && st.edit.has_selection()) {
            ImGui::SetClipboardText(utf8::encode(st.edit.selected()).c_str());
            if (press(ImGuiKey_X, k_command)) changed |= st.edit.cut();
        }
        if (press(ImGuiKey_V, k_command)) {
            // ImGui returns null when the clipboard holds no text it can give.
            if (const char* clip = ImGui::GetClipboardText()) changed |= st.edit.insert(utf8::decode(clip));
        }
        if (press(ImGuiKey_Z, k_command)) edit_key(shift ? EditKey::Redo : EditKey::Undo, false);
        if (press(ImGuiKey_Y, k_command)) edit_key(EditKey::Redo, false);

        // Typed characters (the command key's chords type nothing).
        if (!io.KeyCtrl && !io.InputQueueCharacters.empty()) {
            std::u32string typed;
            for (ImWchar c : io.InputQueueCharacters) typed.push_back(static_cast<char32_t>(c));
            changed |= st.edit.insert(typed);
        }
        // Emptied even when a chord kept the characters from being inserted, so an edit drawn
        // later in this frame does not receive them.
        io.InputQueueCharacters.resize(0);

        // Runs after the typed characters, so text that arrives in the same frame is in place
        // before Enter acts. A multi-line edit only inserts a break or reports Enter; ending the
        // focus here is left to single-line edits, even if a multi-line one is set to EndsEditing.
        for (ImGuiKey enter_key : {ImGuiKey_Enter, ImGuiKey_KeypadEnter}) {
            if (!press(enter_key)) continue;
            if (o.multiline && (o.enter == EnterKey::NewLine || shift)) {
                changed |= st.edit.insert(U"\n");
            } else if (o.multiline) {
                // Taken before anything inserts it: Enter mid-text sends no stray line break.
                take_key(id, enter_key);
                out.enter = true;
            } else if (o.enter == EnterKey::KeepsFocus) {
                out.enter = true;
            } else {
                out.enter = true;
                out.submitted = true;
                deactivate();
            }
        }
        if (g.ActiveId == id && press(ImGuiKey_Escape)) deactivate();
        if (g.ActiveId == id && key_pressed(ImGuiKey_Tab) && !io.KeyCtrl) {
            // Locked for this frame so that whatever asks for Tab later under another id does not
            // act on the same press.
            ImGui::SetKeyOwner(ImGuiKey_Tab, id, ImGuiInputFlags_LockThisFrame);
            const Id next = tab_neighbour(id, window->RootWindow->ID, shift);
            // The order wraps round: among three stops, Tab on the last goes to the first. With no
            // other stop the result is 0 and the edit keeps its focus.
            if (next != 0) {
                deactivate();
                request_focus(next);
            }
        }
    }
    const bool active = g.ActiveId == id;

    // Text and `synced` are written together, or the next frame would take this edit's own change
    // for one from outside.
    if (changed) {
        text = utf8::encode(st.edit.text());
        st.synced = text;
        galley = theme::layout_cached(edit_job(st.edit.text(), o, width));
        st.edit.set_layout(galley);
    }
    const bool cursor_moved = st.edit.cursor() != cursor_before || st.edit.anchor() != anchor_before;
    if (changed || cursor_moved) st.blink_start = g.Time;

    // Scrolling: follow the cursor when it moved; the wheel moves a capped edit.
    const theme::Rect caret = galley->cursor_rect(st.edit.cursor());
    if (o.multiline) {
        const float content = std::max(galley->height, row_h);
        const float max_scroll = std::max(0.f, content - h);
        // An edit whose text fits makes no claim on the wheel. The claim made here is for a later
        // frame; scrolling happens only while wheel_target is this id.
        if (max_scroll > 0 && hovered) detail::kit().wheel_next = id;
        if (detail::kit().wheel_target == id && io.MouseWheel != 0.f) st.scroll_y -= io.MouseWheel * k_wheel_points;
        // Following only on a change or move lets the wheel take the caret out of view without
        // being pulled back. With h at 100, a caret from 120 to 140 sets the scroll to 40. The
        // upper edge is tested last, so it wins if a row is taller than the view.
        if (changed || (cursor_moved && !moved_by_pointer) || (moved_by_pointer && st.dragging)) {
            if (caret.y1 - st.scroll_y > h) st.scroll_y = caret.y1 - h;
            if (caret.y0 < st.scroll_y) st.scroll_y = caret.y0;
        }
        // Also pulls the view back when deleted text leaves less to scroll.
        st.scroll_y = std::clamp(st.scroll_y, 0.f, max_scroll);
    } else {
        // Two spare points keep the caret visible after the last character: text 250 wide in a
        // width of 100 allows 152, exactly what a caret at 250 asks for.
        const float max_scroll = std::max(0.f, galley->width + 2.f - width);
        if (changed || cursor_moved) {
            if (caret.x0 - st.scroll_x > width - 2.f) st.scroll_x = caret.x0 - width + 2.f;
            if (caret.x0 < st.scroll_x) st.scroll_x = caret.x0;
        }
        st.scroll_x = std::clamp(st.scroll_x, 0.f, max_scroll);
    }
    const float new_height = height_for(*galley);
    if (st.last_height >= 0 && new_height != st.last_height) repaint::request();  // grows from the next frame
    st.last_height = new_height;

    // Painting: clipped to the edit, with room for the caret at either end.
    ImDrawList* dl = window->DrawList;
    // An edit out of view skips only the painting; its input, focus and log entry are handled all
    // the same.
    if (ImGui::IsRectVisible(rect.Min, rect.Max)) {
        dl->PushClipRect({rect.Min.x - 2, rect.Min.y}, {rect.Max.x + 2, rect.Max.y}, true);
        const ImVec2 at = origin_of(*galley);
        // Painted before the text so the glyphs stay on top. Without the focus the selection is
        // kept but not shown.
        if (active)
            paint_selection(dl, *galley, at, st.edit.cursor(), st.edit.anchor(), theme::active().accent_glow,
                            o.font_size * 0.3f);
        if (st.edit.text().empty() && !o.hint.empty()) {
            theme::LayoutJob hint = theme::job(o.hint, o.hint_colour, o.font_size, o.weight);
            if (o.multiline) {
                hint.sections[0].format.line_height = row_h;
                hint.sections[0].format.valign = theme::VAlign::Center;
                hint.wrap.max_width = std::max(1.f, width);
            }
            theme::paint_galley(dl, *theme::layout_cached(hint), at);
        } else {
            theme::paint_galley(dl, *galley, at);
        }
        if (active) {
            bool on = true;
            if (g_blink_period > 0) {
                // The caret is on for the first two thirds of the period. With 1.2 seconds that is
                // 0.8 on and 0.4 off: at 0.5 the next repaint is due in 0.3, at 0.9 also in 0.3.
                const double t = std::fmod(g.Time - st.blink_start, static_cast<double>(g_blink_period));
                const double on_for = g_blink_period * 2.0 / 3.0;
                on = t < on_for;
                const double next = on ? on_for - t : g_blink_period - t;
                repaint::after(std::chrono::duration_cast<repaint::Clock::duration>(std::chrono::duration<double>(next)));
            }
            if (on) {
                const float x = std::round(at.x + caret.x0);
                dl->AddRectFilled({x - 0.75f, at.y + caret.y0 + 1}, {x + 0.75f, at.y + caret.y1 - 1},
                                  to_draw(o.colour));
            }
        }
        dl->PopClipRect();
    }

    // Called on every draw, focused or not, because this is also how the shared focus record
    // learns that the edit has let go.
    note_focus(id, active);
    out.focused = active;
    // Compared with the previous draw, so `st.active` may be updated only after both flags are
    // set.
    out.gained_focus = active && !st.active;
    out.lost_focus = !active && st.active;
    st.active = active;
    out.changed = changed;
    out.widget.id = id;
    out.widget.rect = rect;
    out.widget.hovered = hovered;
    // Reports the press itself, not its release.
    out.widget.clicked = pressed_here;
    out.widget.focused = active;

    // tab_neighbour picks its stops from these entries, so an edit has to be logged to be
    // reachable by Tab.
    WidgetEntry e;
    e.id = id;
    e.role = Role::TextEdit;
    e.label = std::string(o.hint);
    e.rect = rect;
    e.focused = active;
    // A password is never written anywhere in clear, the log included.
    e.value = o.password ? utf8::encode(std::u32string(st.edit.text().size(), k_bullet)) : text;
    log_widget(std::move(e));
    return out;
}

}  // namespace tarnwick::ui::kit
