/*
 * Draws the large picture view as a modal for as long as `app.viewer` holds a file. Each frame
 * media_viewer opens the modal, lays out the name with its two round buttons, asks for both the
 * preview and the original, and then draws whichever has arrived, or a spinner.
 * viewer_picture_size works out the drawn size without touching any state. A close from the button
 * or from the modal itself is collected in one flag and applied after the modal has ended.
 */
#include "ui/dialogs/media_viewer.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "base/repaint.hpp"
#include "protocol/file_name.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "kit/anim.hpp"
#include "kit/cards.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/overlay.hpp"
#include "kit/raised.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::dialogs {
namespace {

// Takes the input first, because the painting depends on the hover state. The circle and the icon
// are sized from the width of `r` alone, so `r` should be square; a 32 wide `r` gives a circle of
// radius 16. `label` is both the control's name and its hover text.
bool round_button(std::string_view id, std::string_view label, icons::Icon icon, theme::Rgba tint, const ImRect& r) {
    const theme::Palette& p = theme::active();
    const kit::Response resp = kit::interact(kit::id_of(id), r, kit::Sense::Click, {kit::Role::Button, label});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (resp.hovered) {
        dl->AddCircleFilled(r.GetCenter(), r.GetWidth() * 0.5f, kit::to_draw(p.control_hover_bg));
        dl->AddCircle(r.GetCenter(), r.GetWidth() * 0.5f, kit::to_draw(p.border));
    }
    kit::paint_icon(dl, kit::square_at(r.GetCenter(), r.GetWidth() * 0.5f), icon, tint);
    kit::hand_cursor_if_hovered(resp);
    kit::hover_text(resp, label);
    return resp.clicked;
}

}  // namespace

ImVec2 viewer_picture_size(ImVec2 texture, std::optional<float> known, ImVec2 room) {
    // An empty texture counts as 1 by 1, which keeps the divisions below away from zero.
    const float tw = std::max(1.f, texture.x), th = std::max(1.f, texture.y);
    const float long_side = std::min(known && *known > 0 ? *known : std::max(tw, th), 2048.f);
    // Scales the texture so that its longer side equals `long_side`, up as well as down. An 800 by
    // 600 preview with `known` 4000 is capped to 2048, so k is 2.56 and the natural size 2048 by
    // 1536. In a room of 900 by 720 the width decides, and the result is 900 by 675.
    const float k = long_side / std::max(tw, th);
    const ImVec2 natural{tw * k, th * k};
    const float zoom = std::min({room.x / natural.x, room.y / natural.y, 1.f});
    // A negative room would give a negative zoom; it becomes an empty size instead.
    return {natural.x * std::max(0.f, zoom), natural.y * std::max(0.f, zoom)};
}

void media_viewer(app::App& app) {
    if (!app.viewer) return;
    // A copy, so the rest of the frame does not depend on `app.viewer` staying set.
    const protocol::FileRef file = *app.viewer;
    const theme::Palette& p = theme::active();
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const float content_w = std::min(vp->WorkSize.x - 60, 900.f);
    kit::ModalOptions options;
    options.width = content_w + 28;
    options.backdrop = kit::rgba(0x000000dc);
    options.frame.margin = kit::Margin::all(14);
    kit::begin_modal(kit::id_of("media"), options);
    kit::paint_raised(kit::popup_look(22));  // the dialogs' frame and shadow
    kit::begin_column(ImGui::GetCursorScreenPos().x, content_w);
    const float row_h = theme::spacing().interact_height;
    const ImVec2 row_at = ImGui::GetCursorScreenPos();
    // Reserves the whole title strip, then puts the cursor back so the name is laid out over the
    // same strip. The buttons are placed by coordinates from `row`: two of 32 each, which the
    // name's limit of `content_w - 90` keeps clear of with 26 to spare.
    const ImRect row = kit::allocate({content_w, std::max(row_h, 32.f)});
    kit::return_cursor(row_at);
    kit::begin_row(kit::id_of("media-title"), kit::RowLayout::LeftToRight, {-1, row.GetHeight(), content_w});
    kit::text_line(protocol::shown_file_name(file.filename), p.text_muted, 14, 600, std::max(0.f, content_w - 90));
    kit::end_row();
    const float cy = row.GetCenter().y;
    const ImRect close({row.Max.x - 32, cy - 16}, {row.Max.x, cy + 16});
    const ImRect save({close.Min.x - 32, cy - 16}, {close.Min.x, cy + 16});
    bool closing = round_button("media-close", "Close", icons::Icon::X, p.text_faint, close);
    if (round_button("media-save", "Save", icons::Icon::Download, p.text_muted, save)) app.save_file(file);
    kit::space(10);
    app.request_image(file);
    app.request_original(file);
    app::Texture picture;
    // The original wins over the preview, so the picture sharpens in place once it arrives.
    if (auto it = app.originals.find(file.id); it != app.originals.end()) picture = it->second;
    else if (auto it2 = app.images.find(file.id); it2 != app.images.end()) picture = it2->second;
    if (picture) {
        // Stays empty unless both sides are given and positive; the texture's own pixels then
        // decide the size.
        std::optional<float> known;
        if (file.width && file.height && *file.width > 0 && *file.height > 0)
            known = static_cast<float>(std::max(*file.width, *file.height));
        const ImVec2 size = viewer_picture_size(
            {static_cast<float>(picture->width), static_cast<float>(picture->height)}, known,
            {content_w, vp->WorkSize.y * 0.72f});
        // Centres the picture by a whole number: 900 of room and a width of 405 give 247.5,
        // rounded to 248.
        const float x = ImGui::GetCursorScreenPos().x + std::round((content_w - size.x) * 0.5f);
        ImGui::SetCursorScreenPos({x, ImGui::GetCursorScreenPos().y});
        const ImRect r = kit::allocate(size);
        kit::interact(kit::id_of("media-picture"), r, kit::Sense::Hover, {kit::Role::Label, protocol::shown_file_name(file.filename), "picture"});
        ImGui::GetWindowDrawList()->AddImageRounded(
            reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(picture->id)), r.Min, r.Max, {0, 0}, {1, 1},
            IM_COL32_WHITE, 12);
    } else {
        kit::space(30);
        const float x = ImGui::GetCursorScreenPos().x + std::round((content_w - 22) * 0.5f);
        ImGui::SetCursorScreenPos({x, ImGui::GetCursorScreenPos().y});
        kit::spinner(22, p.text_faint);
        kit::space(30);
        // Nothing is here to show yet, so another frame is asked for to turn the spinner and look
        // up the textures again.
        repaint::after(std::chrono::milliseconds(120));
    }
    kit::end_column();
    // `|=` does not short-circuit, so the modal is ended even when the close button was already
    // clicked. Clearing `app.viewer` waits until after this, and the next frame returns at the
    // top.
    closing |= kit::end_modal().close;
    if (closing) app.viewer.reset();
}

}  // namespace tarnwick::ui::dialogs
