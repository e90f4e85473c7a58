/*
 * Draws one whole frame of the window and names the screen it shows. draw() paints the background,
 * opens the screen and then takes the first state that applies: signed out, no username yet, a
 * call, settings, administration, and last the home or conversation layout. Each branch adds its
 * own notices and dialogs on top and ends the screen before it returns. screen_for repeats the
 * same decisions without drawing, so a change of order in one has to be made in the other.
 */
#include "ui/draw.hpp"

#include <imgui.h>

#include <chrono>

#include "app/app.hpp"
#include "theme/fonts.hpp"
#include "theme/palette.hpp"
#include "theme/text.hpp"
#include "theme/theme.hpp"
#include "ui/admin/admin.hpp"
#include "ui/ambient.hpp"
#include "ui/call/call_screen.hpp"
#include "ui/call/incoming_bar.hpp"
#include "ui/conversation/conversation.hpp"
#include "ui/conversation/message_list.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/drop_hint.hpp"
#include "ui/home/email_reminder.hpp"
#include "ui/home/home.hpp"
#include "kit/labels.hpp"
#include "kit/layout.hpp"
#include "kit/panels.hpp"
#include "base/repaint.hpp"
#include "ui/sign_in/login_card.hpp"
#include "ui/sign_in/login_cards.hpp"
#include "ui/pictures.hpp"
#include "ui/settings/settings.hpp"
#include "ui/splash/splash.hpp"
#include "ui/toast/toast.hpp"

namespace tarnwick::ui {
namespace {

// Compared with the call's phase: on a wide window a call in this phase gets only a bar, and in
// any other phase the full call screen.
constexpr std::uint8_t k_ringing_in = 1;

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A full-window screen in a central panel with an empty frame.
template <class Body>
void central(const char* id, Body&& body, const kit::Frame& frame = {}) {
    // The body runs between begin and end, so it must return normally for the panel to be closed.
    kit::begin_central(kit::id_of(id), frame);
    body();
    kit::end_central();
}

// The flags can be set together, and the order settles it: restoring hides both forms, and sign-up
// comes before the password reset. screen_for tests them in the same order.
void signed_out(app::App& app, app::Context& ctx) {
    central("signed-out", [&] {
        if (app.restoring) {
            opening();
            // Keeps frames coming while the session is being restored, without waiting for input.
            repaint::request();
        } else if (app.signup_mode) {
            sign_up(app, ctx);
        } else if (app.reset_form) {
            reset_password(app);
        } else {
            sign_in(app, ctx);
        }
    });
}

// Acts only when the width crosses `k_phone_below`, so the theme's touch targets are not set again
// on each frame. It measures the free space, so it has to run before any panel takes some of it.
void update_phone_flag(app::App& app) {
    const bool narrow = kit::free_rect().GetWidth() < k_phone_below;
    if (narrow == app.narrow) return;
    app.narrow = narrow;
    theme::set_touch_targets(narrow);
}

void conversation_layout(app::App& app, app::Context& ctx) { chat::conversation_screen(app, ctx); }

void main_layout(app::App& app, app::Context& ctx) {
    if (app.view.is_home()) {
        central("home", [&] { home::dashboard(app); });
        return;
    }
    // A narrow window gives the conversation the whole width and leaves the side list out.
    if (!app.narrow) home::side_list(app);
    central("conversation", [&] { conversation_layout(app, ctx); });
}

}  // namespace

// `app.narrow` is the value left by the last draw() that got as far as measuring it. A ringing
// call on a narrow window gives Call; on a wide one it is passed over, and settings,
// administration or the view decide.
Screen screen_for(const app::App& app) {
    if (!app.token) {
        if (app.restoring) return Screen::Splash;
        if (app.signup_mode) return Screen::SignUp;
        if (app.reset_form) return Screen::Reset;
        return Screen::SignIn;
    }
    // While `me` is not loaded yet this is skipped, and the later screens are chosen as usual.
    if (app.me && !app.me->username) return Screen::PickUsername;
    if (app.call && (app.narrow || app.call->phase != k_ringing_in)) return Screen::Call;
    if (app.settings_open) return Screen::Settings;
    if (app.admin_open) return Screen::Admin;
    return app.view.is_home() ? Screen::Home : Screen::Conversation;
}

const char* screen_name(Screen s) {
    switch (s) {
        case Screen::Splash: return "splash";
        case Screen::SignIn: return "sign-in";
        case Screen::SignUp: return "sign-up";
        case Screen::Reset: return "reset-password";
        case Screen::PickUsername: return "pick-username";
        case Screen::Call: return "call";
        case Screen::Settings: return "settings";
        case Screen::Admin: return "admin";
        case Screen::Home: return "home";
        case Screen::Conversation: return "conversation";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about a missing case.
    return "";
}

void draw(app::App& app, app::Context& ctx) {
    // Cleared at the start so that a rectangle from an earlier frame or another screen does not
    // linger.
    app.drop_rect.reset();
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // Covers the full viewport and comes before the screen, so everything else lies over it.
    paint_ambient_cached(app, ctx, {vp->Pos.x, vp->Pos.y, vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y});
    kit::begin_screen(kit::id_of("screen"));
    if (!app.token) {
        signed_out(app, ctx);
        // A sign-out that the service forced (a deleted account) tells why
        // in a notice; it has to be seen on the card the user lands on.
        // Dialogs and the drop hint belong to the session and stay away.
        toast(app, ctx, /*clear_of_controls=*/true);
        kit::end_screen();
        return;
    }
    // Choosing a username comes before everything else in a session: no call, notice or dialog is
    // drawn until it is done.
    if (app.me && !app.me->username) {
        central("pick-username", [&] { pick_username(app); });
        kit::end_screen();
        return;
    }
    // Must come before the call branch, which reads `app.narrow`.
    update_phone_flag(app);
    if (app.call) {
        AppPictures pictures(app);
        if (app.narrow || app.call->phase != k_ringing_in) {
            kit::Frame frame;
            frame.margin = kit::Margin::all(24);
            central("call", [&] { call_screen(app, ctx, pictures); }, frame);
            kit::end_screen();
            // A full call screen ends the frame here, so notices, dialogs and the reminder wait
            // until it is gone.
            return;
        }
        // Does not return: the bar is drawn ahead of whichever screen follows, settings and
        // administration included.
        incoming_bar(app, ctx, pictures);
    }
    // Read once, so the test and the bar work with the same time.
    const std::int64_t now = unix_now();
    if (email_reminder_due(app, now)) email_reminder_bar(app, now);
    if (app.settings_open) {
        central("settings", [&] { account::settings_page(app, ctx); });
        toast(app, ctx);
        dialogs::show(app, ctx);
        kit::end_screen();
        return;
    }
    if (app.admin_open) {
        central("admin", [&] { admin::page(app); });
        toast(app, ctx);
        admin::confirm_modal(app);
        dialogs::show(app, ctx);
        kit::end_screen();
        return;
    }
    main_layout(app, ctx);
    // Drawn after the screen, which tells where an open conversation's list stands.
    if (const auto room = chat::notice_room()) toast_over_list(app, ctx, *room);
    else toast(app, ctx);
    dialogs::show(app, ctx);
    // Only the home and conversation layouts get this far, so files dragged over settings,
    // administration or a call show no hint.
    if (ctx.files_dragged_over()) drop_hint(app);
    kit::end_screen();
}

}  // namespace tarnwick::ui
