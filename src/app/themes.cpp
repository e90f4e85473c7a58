// The theme picker's choice and a choice that arrived from the service: the
// palette changes at once and the settings file keeps it; only the user's
// own choice is sent to the account.
#include <string_view>

#include "app/app.hpp"
#include "theme/theme.hpp"

namespace tarnwick::app {

namespace {

bool valid_theme(std::string_view name) {
    return name == "light" || name == "paper" || name == "midnight" || name == "graphite" || name == "system";
}

void use_theme(App& app, Context& ctx, const std::string& name) {
    app.theme = name;
    theme::set_choice(name, ctx.system_mode());
    app.config.theme = name;
    app.config.save();
}

}  // namespace

void App::choose_theme(Context& ctx, const std::string& name) {
    if (!valid_theme(name)) return;
    use_theme(*this, ctx, name);
    if (token) net.rest(net::Rest{net::Rest::SaveTheme{name}});
}

void App::adopt_theme(Context& ctx, const std::string& name) {
    if (!valid_theme(name) || name == theme) return;
    use_theme(*this, ctx, name);
}

}  // namespace tarnwick::app
