// "On this computer": keeping the program in the notification area and
// starting it at sign-in. Each switch writes the settings file at once; the
// start-at-sign-in switch shows what the desktop really has afterwards.
#include "app/app.hpp"
#include "config/autostart.hpp"
#include "theme/palette.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/toggles.hpp"
#include "ui/settings/settings.hpp"

namespace tarnwick::ui::account {

void computer_section(app::App& app) {
    const theme::Palette& p = theme::active();
    section_heading(icons::Icon::Settings, "On this computer");
    bool tray = app.config.close_to_tray;
    kit::switch_(tray, "Keep running in the notification area");
    if (tray != app.config.close_to_tray) {
        app.config.close_to_tray = tray;
        app.config.save();
    }
    kit::space(4);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = kit::available().x - 46;
    kit::begin_column(at.x + 46, width);
    kit::wrapped_label("Messages keep arriving and notifications keep working when the window is closed. Quit from "
                       "the tray icon to stop it completely.",
                       p.text_faint, 12.5f, width);
    kit::end_column();
    kit::return_cursor({at.x, ImGui::GetCursorScreenPos().y});
    kit::space(12);
    bool start = app.config.start_with_system;
    kit::switch_(start, "Start Tarnwick when I sign in");
    if (start != app.config.start_with_system) {
        app.config.start_with_system = config::set_autostart(start);
        app.config.save();
    }
}

}  // namespace tarnwick::ui::account
