/*
 * Lists the files shared in the room and turns a click on one into a view or a save. files_panel
 * draws a row per entry of app.room_files and returns the clicked file; the caller passes it on to
 * open_shared_file, so drawing the list opens nothing by itself. Pictures get a thumbnail from
 * app.images, which the rows ask for as they come into view. The text functions build each row's
 * second line and touch no state.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/msg.hpp"
#include "protocol/file_name.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "ui/details/details.hpp"
#include "kit/interact.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/scroll.hpp"
#include "kit/shapes.hpp"
#include "kit/text_routines.hpp"

namespace tarnwick::ui {
namespace {

constexpr float k_row = 64;

protocol::FileRef ref_of(const protocol::RoomFile& f) {
    return {f.id, f.filename, f.mime, f.size, f.width, f.height};
}

// True only when the type starts with "image/"; the same test picks the thumbnail here and the
// viewer in open_shared_file.
bool is_picture(const protocol::RoomFile& f) { return f.mime.rfind("image/", 0) == 0; }

// The picture cut to fill `box`: the longer side loses equal parts.
void paint_cover(ImDrawList* dl, const ImRect& box, const app::Texture& tex) {
    const float tw = static_cast<float>(tex->width), th = std::max(1.f, static_cast<float>(tex->height));
    // Width over height of the box and of the picture. For a 64 by 48 box, want is 1.33; a 200 by
    // 100 picture has 2, so keep is 0.67 and u runs from 0.17 to 0.83 with the full height shown.
    // Equal ratios leave the whole picture.
    const float want = box.GetWidth() / box.GetHeight(), have = tw / th;
    ImVec2 uv0{0, 0}, uv1{1, 1};
    if (have > want) {
        const float keep = want / have;
        uv0.x = (1 - keep) * 0.5f;
        uv1.x = 1 - uv0.x;
    } else if (have < want) {
        const float keep = have / want;
        uv0.y = (1 - keep) * 0.5f;
        uv1.y = 1 - uv0.y;
    }
    dl->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex->id)), box.Min, box.Max, uv0, uv1, IM_COL32_WHITE, 8);
}

bool file_row(app::App& app, const protocol::RoomFile& f, bool first) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({kit::available().x, k_row});
    // The space is taken before this test, so a row out of view still counts in the scroll height.
    // It asks for no picture and takes no clicks.
    if (!ImGui::IsRectVisible(r.Min, r.Max)) return false;
    const kit::Response resp = kit::interact(kit::id_of(kit::id_of("room-file"), std::to_string(f.id)), r,
                                             kit::Sense::Click, {kit::Role::Button, protocol::shown_file_name(f.filename)});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (resp.hovered) kit::fill_rect(dl, r, 8, p.control_bg);
    if (!first) dl->AddLine({r.Min.x, r.Min.y + 0.5f}, {r.Max.x, r.Min.y + 0.5f}, kit::to_draw(p.border), 1);
    const float cy = r.GetCenter().y;
    const ImRect box({r.Min.x + 8, cy - 24}, {r.Min.x + 72, cy + 24});
    if (is_picture(f)) {
        // Asked for in every frame the row is in view. Until the map holds a texture that isn't
        // null, a plain box stands in its place.
        app.request_image(ref_of(f));
        auto it = app.images.find(f.id);
        if (it != app.images.end() && it->second) paint_cover(dl, box, it->second);
        else kit::fill_rect(dl, box, 8, p.control_bg);
    } else {
        kit::fill_rect(dl, box, 8, p.accent_soft);
        kit::paint_icon(dl, kit::square_at(box.GetCenter(), 20), icons::Icon::File, p.accent_text);
    }
    const float left = box.Max.x + 10, width = std::max(0.f, r.Max.x - 8 - left);
    theme::paint_text(dl, theme::LEFT_CENTER, kit::fit(protocol::shown_file_name(f.filename), 13.5f, 400, width), p.text, {left, cy - 8}, 13.5f,
                      400);
    theme::paint_text(dl, theme::LEFT_CENTER, kit::fit(file_line(f), 11.8f, 400, width), p.text_faint,
                      {left, cy + 10}, 11.8f, 400);
    kit::hand_cursor_if_hovered(resp);
    return resp.clicked;
}

}  // namespace

std::string file_size_text(std::int64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    // Rounded to the nearest whole number: 1536 bytes give "2 KB", and 1048575 still falls here
    // and gives "1024 KB". One byte more gives "1.0 MB".
    if (bytes < 1048576) return fmt::format("{} KB", static_cast<std::int64_t>(std::llround(bytes / 1024.0)));
    return fmt::format("{:.1f} MB", bytes / 1048576.0);
}

std::string file_date_text(std::string_view created_at) {
    const auto [day, time] = app::day_and_time(created_at);
    // The cuts below count on a day of ten characters: "2024-05-01" becomes "2024. 05. 01.". A day
    // of another length gives an empty text, which file_line leaves out.
    if (day.size() != 10) return {};
    return fmt::format("{}. {}. {}.", day.substr(0, 4), day.substr(5, 2), day.substr(8, 2));
}

std::string file_line(const protocol::RoomFile& file) {
    std::string out;
    for (const std::string& part : {file.uploader, file_date_text(file.created_at), file_size_text(file.size)}) {
        if (part.empty()) continue;
        // The separator is a middle dot in UTF-8, put in only once something stands before it, so
        // a missing uploader leaves no dot at the start.
        if (!out.empty()) out += " \xC2\xB7 ";
        out += part;
    }
    return out;
}

std::optional<protocol::RoomFile> files_panel(app::App& app) {
    const theme::Palette& p = theme::active();
    // A close click only clears the flag: the list is still drawn to its end in this frame.
    if (panel_heading_with(icons::Icon::File, "Shared files", true, static_cast<long>(app.room_files.size())))
        app.show_files = false;
    if (app.room_files.empty()) {
        kit::label("Nothing has been shared here yet.", p.text_faint, 13);
        return std::nullopt;
    }
    std::optional<protocol::RoomFile> chosen;
    kit::ScrollOptions scroll;
    scroll.max_height = 420;
    scroll.shrink = true;
    kit::begin_scroll(kit::id_of("room-files"), scroll);
    // No gap between rows, so each row's dividing line sits right at the end of the one above.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
    bool first = true;
    for (const auto& f : app.room_files) {
        // The file is copied, so the result doesn't depend on app.room_files staying as it is.
        if (file_row(app, f, first)) chosen = f;
        first = false;
    }
    ImGui::PopStyleVar();
    kit::end_scroll();
    return chosen;
}

void open_shared_file(app::App& app, const protocol::RoomFile& file) {
    if (is_picture(file)) app.viewer = ref_of(file);
    else app.save_file(ref_of(file));
}

}  // namespace tarnwick::ui
