/*
 * Draws the tray in one pass downwards with a running y: head line, wrapped chips, reasons for
 * refusal, hint. The background comes last in the code but lies underneath, through a paint slot
 * reserved at the start, because its height is known only at the end. Chips, their rectangles and
 * the application's attachments share one index, so the list must keep its length and order until
 * everything is drawn. Clicks are therefore only noted on the way and carried out in the last
 * lines.
 */
#include "ui/conversation/pending_tray.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "app/app.hpp"
#include "protocol/size_text.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text_paint.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/row_parts.hpp"
#include "kit/flow.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/paint_slot.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::chat {
namespace {

// Holds the name already shortened, with both widths measured once, so that the flow and the
// painting work from the same numbers.
struct Chip {
    std::string name, size;
    float name_w = 0, size_w = 0;
};

Chip chip_of(const app::Attachment& a) {
    Chip c;
    c.size = protocol::size_text(picked_size(a.file));
    // Only the width is used here, so the colour does not matter.
    c.size_w = text_galley(c.size, theme::WHITE, 12.5f, 400)->width;
    // Name and size share 142 points, so a chip is normally at most 142 + 88 = 230 wide. A size
    // text of 42 leaves 100 for the name; one over 102 would leave less than 40, and the name then
    // still gets 40.
    c.name = kit::fit(a.file.name(), 12.5f, 400, std::max(178 - c.size_w - 36, 40.f));
    c.name_w = text_galley(c.name, theme::WHITE, 12.5f, 400)->width;
    return c;
}

}  // namespace

std::int64_t picked_size(const net::Picked& file) {
    if (const auto* m = std::get_if<net::Picked::Memory>(&file.kind)) return static_cast<std::int64_t>(m->bytes.size());
    // The overload with an error code is used so that a missing or unreadable file does not throw
    // while drawing. chip_of asks on every draw, so the size shown follows the file on disk.
    std::error_code ec;
    const auto n = std::filesystem::file_size(std::get<net::Picked::Path>(file.kind).path, ec);
    return ec ? 0 : static_cast<std::int64_t>(n);
}

void pending_tray(app::App& app) {
    // Leaves before anything is reserved or measured, so an empty tray takes no room at all.
    if (app.attachments.empty()) return;
    const theme::Palette& p = theme::active();
    const kit::Id tray = kit::id_of("pending-tray");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Has to be reserved before the first paint call below, or the background would cover what was
    // drawn earlier.
    const kit::PaintSlot under = kit::reserve_paint(dl);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = kit::available().x;
    const float inner = std::max(0.f, width - 24);
    const float left = start.x + 12;
    float y = start.y + 12;

    // The head line: what waits, and "Remove all" at its right end.
    const std::string head = fmt::format("{} file(s) attached \xE2\x80\x94 not sent yet", app.attachments.size());
    kit::paint_icon(dl, kit::square_at({left + 7, y + 8}, 14), icons::Icon::Paperclip, p.accent_text);
    auto head_g = text_galley(head, p.accent_text, 12.2f, 400);
    const ImRect head_r({left + 20, y + 8 - head_g->height * 0.5f},
                        {left + 20 + head_g->width, y + 8 + head_g->height * 0.5f});
    kit::interact(kit::id_of(tray, "head"), head_r, kit::Sense::Hover, {kit::Role::Label, head});
    theme::paint_galley(dl, *head_g, head_r.Min);
    const float all_w = text_galley("Remove all", p.text, 11.8f, 600)->width;
    // The link is as wide as its text and ends at the inner right edge; its 16 points of height
    // match the head line, whose middle is y + 8.
    const ImRect all_r({left + inner - all_w, y}, {left + inner, y + 16});
    const kit::Response all = kit::interact(kit::id_of(tray, "remove-all"), all_r, kit::Sense::Click,
                                            {kit::Role::Link, "Remove all"});
    const theme::Rgba all_ink = all.hovered ? p.danger : p.text_faint;
    theme::paint_text(dl, theme::LEFT_CENTER, "Remove all", all_ink, {all_r.Min.x, all_r.GetCenter().y}, 11.8f, 600);
    dl->AddLine({all_r.Min.x, all_r.GetCenter().y + 7}, {all_r.Max.x, all_r.GetCenter().y + 7}, kit::to_draw(all_ink));
    kit::hand_cursor_if_hovered(all);
    y += 16 + 8;

    std::vector<Chip> chips;
    std::vector<ImVec2> sizes;
    for (const auto& a : app.attachments) {
        chips.push_back(chip_of(a));
        // The 88 points are 44 up to the name, 8 between name and size, 8 before the remove
        // button, its 20 and the last 8. They must match the offsets used in the loop below, or
        // the texts would run into the button.
        sizes.push_back({chips.back().name_w + chips.back().size_w + 88, 42});
    }
    const kit::Flow placed = kit::flow(sizes, left, y, inner, {8, 8}, false);
    std::optional<std::size_t> remove;
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const ImRect& r = placed.rects[i];
        const Chip& c = chips[i];
        const float cy = r.GetCenter().y;
        kit::fill_rect(dl, r, 8, p.inset_bg);
        kit::stroke_inside(dl, r, 8, 1, app.attachments[i].refused.empty() ? p.border : p.danger);
        const ImRect thumb({r.Min.x + 6, cy - 15}, {r.Min.x + 36, cy + 15});
        const auto& a = app.attachments[i];
        // Both the outer value and what it holds must be set before the picture is used; otherwise
        // an icon stands in its place.
        if (a.preview && *a.preview)
            cover_image(dl, thumb, reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>((*a.preview)->id)),
                        {static_cast<float>((*a.preview)->width), static_cast<float>((*a.preview)->height)}, 8,
                        ImDrawFlags_RoundCornersAll);
        else
            kit::paint_icon(dl, kit::square_at(thumb.GetCenter(), 18),
                            a.file.mime().rfind("video/", 0) == 0 ? icons::Icon::Video : icons::Icon::File,
                            p.text_muted);
        const ImRect name_r({r.Min.x + 44, cy - 8}, {r.Min.x + 44 + c.name_w, cy + 8});
        kit::interact(kit::id_of(tray, "pending-name", static_cast<std::int64_t>(i)), name_r, kit::Sense::Hover,
                      {kit::Role::Label, c.name, c.size});
        theme::paint_text(dl, theme::LEFT_CENTER, c.name, p.text, {name_r.Min.x, cy}, 12.5f, 400);
        theme::paint_text(dl, theme::LEFT_CENTER, c.size, p.text_faint, {name_r.Max.x + 8, cy}, 12.5f, 400);
        const ImRect x({r.Max.x - 28, cy - 10}, {r.Max.x - 8, cy + 10});
        // The ids carry the index, not the name, so two files with the same name keep separate
        // buttons.
        const kit::Response rm = kit::interact(kit::id_of(tray, "pending-remove", static_cast<std::int64_t>(i)), x,
                                               kit::Sense::Click, {kit::Role::Button, "Remove", c.name});
        kit::paint_icon(dl, kit::square_at(x.GetCenter(), 16), icons::Icon::X, rm.hovered ? p.danger : p.text_faint);
        kit::hand_cursor_if_hovered(rm);
        kit::hover_text(rm, "Remove");
        // Only remembered here: erasing now would shift the attachments against `chips` and
        // `placed` for the rest of the loop.
        if (rm.clicked) remove = i;
    }
    y += placed.height + 8;
    // Why the last Send left them here, once for each different reason.
    std::vector<std::string> reasons;
    // Keeps the order of first appearance: three files refused for reasons A, B and A give two
    // lines, A then B.
    for (const auto& a : app.attachments)
        if (!a.refused.empty() && std::find(reasons.begin(), reasons.end(), a.refused) == reasons.end())
            reasons.push_back(a.refused);
    for (std::size_t k = 0; k < reasons.size(); ++k) {
        const std::string& why = reasons[k];
        // The 20 points are the room the icon takes. The label is registered with the full reason
        // even when the drawn one is shortened.
        const std::string shown = kit::fit(why, 12.2f, 400, inner - 20);
        auto g = text_galley(shown, p.danger, 12.2f, 400);
        kit::paint_icon(dl, kit::square_at({left + 7, y + g->height * 0.5f}, 14), icons::Icon::Alert, p.danger);
        const ImRect why_r({left + 20, y}, {left + 20 + g->width, y + g->height});
        kit::interact(kit::id_of(tray, "refused", static_cast<std::int64_t>(k)), why_r, kit::Sense::Hover, {kit::Role::Label, why});
        theme::paint_galley(dl, *g, why_r.Min);
        y += g->height + 6;
    }
    // Used for its height only; the italic layout below is the one painted.
    auto hint = text_galley("Press Send to post them with your message.", p.text_faint, 11.5f, 400);
    theme::LayoutJob italic = theme::job("Press Send to post them with your message.", p.text_faint, 11.5f, 400);
    for (auto& s : italic.sections) s.format.italics = true;
    theme::paint_galley(dl, *theme::layout_cached(italic), {left, y});
    y += hint->height + 12;

    const ImRect frame(start, {start.x + width, y});
    // Fills the slot now that the frame's height is settled; the outline is pulled in by half a
    // point to stay inside the fill.
    kit::fill_paint(under, [&](ImDrawList* list) {
        kit::fill_rect(list, frame, 12, p.accent_wash);
        ImRect o = frame;
        o.Expand(-0.5f);
        kit::dashed_outline(list, o, 12, 7, 4, 3, 1, kit::scaled(p.accent_line, 0.5f));
    });
    // The extra 10 points keep a gap below the frame.
    ImGui::ItemSize(ImVec2{width, y - start.y + 10});
    // "Remove all" goes first, and the `else` keeps a noted index from being used on the emptied
    // list.
    if (all.clicked) app.attachments.clear();
    else if (remove) app.attachments.erase(app.attachments.begin() + static_cast<std::ptrdiff_t>(*remove));
}

}  // namespace tarnwick::ui::chat
