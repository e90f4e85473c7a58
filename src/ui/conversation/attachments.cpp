/*
 * Lays out and draws the files of one message, and handles presses on them. attachments first
 * gives every file a size, lets kit::flow place the boxes in the column, then draws each one as a
 * picture or a file card. Pictures take their size from the loaded image when there is one, so a
 * thumbnail can change size once its image arrives. A press on a picture sets app.viewer, and the
 * save button calls app.save_file.
 */
#include "ui/conversation/attachments.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "app/app.hpp"
#include "protocol/file_name.hpp"
#include "protocol/size_text.hpp"
#include "theme/palette.hpp"
#include "theme/text_paint.hpp"
#include "theme/theme.hpp"
#include "ui/conversation/row_parts.hpp"
#include "kit/flow.hpp"
#include "kit/interact.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui::chat {
namespace {

constexpr float k_radius = 12;
constexpr float k_card_h = 56;

ImVec2 source_size(const app::App& app, const protocol::FileRef& file) {
    if (auto it = app.images.find(file.id); it != app.images.end() && it->second)
        return {static_cast<float>(it->second->width), static_cast<float>(it->second->height)};
    if (file.width && file.height && *file.width > 0 && *file.height > 0)
        return {static_cast<float>(*file.width), static_cast<float>(*file.height)};
    return {300, 225};
}

void picture(app::App& app, kit::Id list, const protocol::FileRef& file, const ImRect& r) {
    const theme::Palette& p = theme::active();
    const kit::Response resp = kit::interact(kit::id_of(list, "picture", file.id), r, kit::Sense::Click,
                                             {kit::Role::Button, protocol::shown_file_name(file.filename), "picture"});
    // Only the painting is skipped when the box is scrolled out of view; the interaction above is
    // registered regardless, and so is the click test below.
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        ImRect s = r;
        s.Translate({0, 1});
        kit::shadow(dl, s, k_radius, kit::scaled(p.shadow, 0.6f), 3);
        auto it = app.images.find(file.id);
        if (it != app.images.end() && it->second) {
            dl->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(it->second->id)), r.Min,
                                r.Max, {0, 0}, {1, 1}, IM_COL32_WHITE, k_radius);
            if (resp.hovered) kit::fill_rect(dl, r, k_radius, theme::rgba(0x0E0E0E0E));
        } else {
            kit::fill_rect(dl, r, k_radius, p.control_bg);
        }
    }
    kit::hand_cursor_if_hovered(resp);
    // This does not wait for the image: a press on the plain placeholder opens the viewer too.
    if (resp.clicked) app.viewer = file;
}

void file_card(app::App& app, kit::Id list, const protocol::FileRef& file, const ImRect& r) {
    const theme::Palette& p = theme::active();
    const std::string shown = protocol::shown_file_name(file.filename);
    kit::interact(kit::id_of(list, "file-card", file.id), r, kit::Sense::Hover, {kit::Role::Label, shown});
    const ImVec2 c = r.GetCenter();
    // Centred 24 from the right edge and 32 wide, the button leaves a margin of 8. The card as a
    // whole senses only hovering, so saving takes a press on this square.
    const ImRect save = kit::square_at({r.Max.x - 24, c.y}, 32);
    const kit::Response resp =
        kit::interact(kit::id_of(list, "save-file", file.id), save, kit::Sense::Click, {kit::Role::Button, "Save"});
    if (ImGui::IsRectVisible(r.Min, r.Max)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        kit::fill_rect(dl, r, k_radius, p.control_bg);
        kit::stroke_inside(dl, r, k_radius, 1, p.border);
        const ImRect box({r.Min.x + 10, c.y - 18}, {r.Min.x + 46, c.y + 18});
        kit::fill_rect(dl, box, 8, p.accent_soft);
        kit::paint_icon(dl, kit::square_at(box.GetCenter(), 18), icons::Icon::File, p.accent_text);
        const float text_x = box.Max.x + 10;
        // Keeps the name 6 points clear of the save button, whose left side is 40 from the card's
        // edge. On a 320-wide card the text starts at 56, which leaves 218; the floor of 0 covers
        // columns too narrow for any text.
        const std::string name = kit::fit(shown, 13.5f, 600, std::max(0.f, r.Max.x - 46 - text_x));
        theme::paint_text(dl, theme::LEFT_CENTER, name, p.text, {text_x, c.y - 8}, 13.5f, 600);
        theme::paint_text(dl, theme::LEFT_CENTER, file_size_line(file), p.text_faint, {text_x, c.y + 9}, 11.5f, 400);
        if (resp.hovered) {
            dl->AddCircleFilled(save.GetCenter(), 16, kit::to_draw(p.control_hover_bg));
            dl->AddCircle(save.GetCenter(), 16, kit::to_draw(p.border));
        }
        kit::paint_icon(dl, kit::square_at(save.GetCenter(), 16), icons::Icon::Download,
                        resp.hovered ? p.text : p.text_muted);
    }
    kit::hand_cursor_if_hovered(resp);
    kit::hover_text(resp, "Save");
    if (resp.clicked) app.save_file(file);
}

}  // namespace

// The comparison is case-sensitive, so "Image/png" is drawn as a file card.
bool is_picture(std::string_view mime) { return mime.size() >= 6 && mime.substr(0, 6) == "image/"; }

std::string file_size_line(const protocol::FileRef& file) {
    const std::string size = protocol::size_text(file.size);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    if (file.mime.rfind("video/", 0) == 0) return fmt::format("{} \xC2\xB7 save to play", size);
    return size;
}

ImVec2 thumbnail_size(ImVec2 source, bool several, float column_width) {
    const ImVec2 box = several ? ImVec2{150, 120} : ImVec2{300, 240};
    // A side of at least 1 keeps the divisions below from dividing by zero.
    const float sw = std::max(1.f, source.x), sh = std::max(1.f, source.y);
    // The tightest limit wins and both sides share it, which keeps the proportions. A lone 1200 x
    // 800 picture in a 500-wide column gets min(0.25, 0.3, 1) = 0.25, so 300 x 200; among several
    // files it gets 0.125, so 150 x 100.
    const float scale = std::min({std::min(column_width, box.x) / sw, box.y / sh, 1.f});
    return {sw * std::max(0.f, scale), sh * std::max(0.f, scale)};
}

float attachments(app::App& app, kit::Id list, const app::Msg& msg, float left, float width, float top) {
    if (msg.files.empty()) return top;
    const bool several = msg.files.size() > 1;
    // One size per file, in the order of msg.files, because the drawing loop pairs placed.rects[i]
    // with msg.files[i].
    std::vector<ImVec2> sizes;
    sizes.reserve(msg.files.size());
    for (const auto& f : msg.files) {
        if (is_picture(f.mime)) {
            app.request_image(f);
            sizes.push_back(thumbnail_size(source_size(app, f), several, width));
        } else {
            sizes.push_back({std::max(0.f, std::min(width, 320.f)), k_card_h});
        }
    }
    const float y = top + 6;
    // All sizes must be known before this call, since each box's place depends on the others in
    // its row.
    const kit::Flow placed = kit::flow(sizes, left, y, width, {6, 6}, msg.mine);
    for (std::size_t i = 0; i < msg.files.size(); ++i) {
        if (is_picture(msg.files[i].mime)) picture(app, list, msg.files[i], placed.rects[i]);
        else file_card(app, list, msg.files[i], placed.rects[i]);
    }
    return y + placed.height;
}

}  // namespace tarnwick::ui::chat
