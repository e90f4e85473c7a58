/*
 * Draws the small pieces of the profile card. Each one reserves its rectangle in the layout,
 * registers it for interaction and then paints, back to front, as later shapes cover earlier ones.
 * The buttons carry out nothing themselves: they return the response, and the caller acts on it.
 */
#include "ui/card/parts.hpp"

#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/text_paint.hpp"
#include "kit/colour.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::card {
namespace {

// An icon and a text centred together as a group in `r`.
void centred_group(ImDrawList* dl, const ImRect& r, icons::Icon icon, float side, std::string_view text, float size,
                   int weight, kit::Rgba ink) {
    auto g = theme::layout_cached(theme::job(text, ink, size, weight));
    // Icon, an 8-point gap and text count as one width: a 17-point icon with 83 points of text
    // makes 108, so the group starts 54 left of the centre.
    const float total = side + 8 + g->width;
    const float x = r.GetCenter().x - total * 0.5f, cy = r.GetCenter().y;
    kit::paint_icon(dl, ImRect({x, cy - side * 0.5f}, {x + side, cy + side * 0.5f}), icon, ink);
    theme::paint_galley(dl, *g, {x + side + 8, cy - g->height * 0.5f});
}

}  // namespace

void role_chip(std::string_view text) {
    const theme::Palette& p = theme::active();
    auto g = theme::layout_cached(theme::job(text, p.accent_text, 10.5f, 700));
    // The text is measured first, since the chip is as wide as its text plus 6 points on each
    // side.
    const ImRect r = kit::allocate({g->width + 12, 17});
    kit::interact(kit::auto_id(text), r, kit::Sense::Hover, {kit::Role::Label, text});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    kit::fill_rect(dl, r, 6, p.accent_wash);
    kit::stroke_inside(dl, r, 6, 1, p.accent_soft);
    theme::paint_galley(dl, *g, {r.GetCenter().x - g->width * 0.5f, r.GetCenter().y - g->height * 0.5f});
}

kit::Response icon_button(icons::Icon icon, float width, float height, std::string_view tip) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({width, height});
    // The tip serves as id, label and hover text at once, so changing it also changes what the id
    // is made from.
    const kit::Response resp = kit::interact(kit::auto_id(tip), r, kit::Sense::Click, {kit::Role::Button, tip});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    kit::fill_rect(dl, r, 12, resp.hovered ? p.control_hover_bg : p.control_bg);
    kit::stroke_inside(dl, r, 12, 1, p.border);
    kit::paint_icon(dl, kit::square_at(r.GetCenter(), 17), icon, p.text);
    kit::hover_text(resp, tip);
    kit::hand_cursor_if_hovered(resp);
    return resp;
}

kit::Response kick_button(float width) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({width, 36});
    const kit::Response resp = kit::interact(kit::auto_id("Kick"), r, kit::Sense::Click, {kit::Role::Button, "Kick"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Filled only under the pointer, otherwise just outlined; the ink changes from faint to the
    // danger colour along with it.
    if (resp.hovered) kit::fill_rect(dl, r, 12, p.danger_soft);
    else kit::stroke_inside(dl, r, 12, 1, p.border);
    centred_group(dl, r, icons::Icon::Kick, 15, "Kick", 13, 400, resp.hovered ? p.danger : p.text_faint);
    kit::hand_cursor_if_hovered(resp);
    return resp;
}

// Looks like a button but only senses hovering and returns nothing, so it can't be pressed; fill,
// border and ink are all scaled to 0.7 to look inactive.
void sent(float width) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({width, 40});
    kit::interact(kit::auto_id("Request sent"), r, kit::Sense::Hover, {kit::Role::Label, "Request sent"});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    kit::fill_rect(dl, r, 12, kit::scaled(p.control_bg, 0.7f));
    kit::stroke_inside(dl, r, 12, 1, kit::scaled(p.border, 0.7f));
    centred_group(dl, r, icons::Icon::Check, 17, "Request sent", 14, 600, kit::scaled(p.text, 0.7f));
}

void presence_line(float width, bool online) {
    const theme::Palette& p = theme::active();
    const ImRect r = kit::allocate({width, 16});
    const char* text = online ? "Online" : "Offline";
    kit::interact(kit::auto_id("presence"), r, kit::Sense::Hover, {kit::Role::Label, text});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Set in by its own radius, so the dot's left side touches the rectangle's edge.
    const ImVec2 c{r.Min.x + 3.5f, r.GetCenter().y};
    const kit::Rgba ink = online ? p.success : p.text_faint;
    // Painted before the dot so that it stays behind as a halo. Its radius of 6.5 reaches 3 points
    // past the left edge, and 10 to the right, leaving 3 before the text at 13.
    if (online) dl->AddCircleFilled(c, 6.5f, kit::to_draw(p.success_soft), 20);
    dl->AddCircleFilled(c, 3.5f, kit::to_draw(ink), 16);
    theme::paint_text(dl, theme::LEFT_CENTER, text, ink, {r.Min.x + 13, r.GetCenter().y}, 12.2f, 400);
}

}  // namespace tarnwick::ui::card
