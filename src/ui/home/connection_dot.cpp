// The dot in the top bar that tells the live connection is not up: amber
// while connecting, red after a drop (with its reason), faint while
// offline; nothing while connected.
#include "app/app.hpp"
#include "theme/palette.hpp"
#include "ui/home/home.hpp"
#include "kit/interact.hpp"
#include "kit/layout.hpp"
#include "kit/shapes.hpp"

namespace tarnwick::ui::home {

void connection_dot(app::App& app) {
    const theme::Palette& p = theme::active();
    kit::Rgba colour;
    std::string text;
    switch (app.conn) {
        case app::ConnState::Connected: return;
        case app::ConnState::Offline:
            colour = p.text_faint;
            text = "Offline";
            break;
        case app::ConnState::Connecting:
            colour = p.warning;
            text = "Connecting…";
            break;
        case app::ConnState::Disconnected:
            colour = p.danger;
            text = app.conn_error && !app.conn_error->empty() ? *app.conn_error : "Disconnected";
            break;
    }
    const ImRect r = kit::row_item({12, 12});
    const kit::Response resp =
        kit::interact(kit::id_of("connection-dot"), r, kit::Sense::Hover, {kit::Role::Label, text});
    ImGui::GetWindowDrawList()->AddCircleFilled(r.GetCenter(), 4.5f, kit::to_draw(colour), 24);
    kit::hover_text(resp, text);
}

}  // namespace tarnwick::ui::home
