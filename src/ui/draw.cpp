// The screen router's least form: splash, sign-in card, signed-in
// placeholder, notice line.
#include "ui/draw.hpp"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <chrono>

#include "app/app.hpp"
#include "app/context.hpp"
#include "theme/palette.hpp"
#include "ui/kit/colour.hpp"
#include "ui/splash.hpp"

namespace tarnwick::ui {
namespace {

constexpr ImGuiWindowFlags k_full = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

ImVec4 colour(kit::Rgba c) { return ImGui::ColorConvertU32ToFloat4(kit::to_draw(c)); }

void sign_in_card(app::App& app) {
    const auto& p = theme::active();
    const ImVec2 size{340, 0};
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetCursorPos({(vp->WorkSize.x - size.x) * 0.5f, vp->WorkSize.y * 0.28f});
    ImGui::BeginGroup();
    ImGui::PushStyleColor(ImGuiCol_Text, colour(p.text));
    ImGui::TextUnformatted("Sign in to Tarnwick");
    ImGui::PopStyleColor();
    ImGui::Spacing();
    ImGui::SetNextItemWidth(size.x);
    ImGui::InputTextWithHint("##login-name", "E-mail or user name", &app.login_name);
    ImGui::SetNextItemWidth(size.x);
    ImGui::InputTextWithHint("##login-password", "Password", &app.login_password, ImGuiInputTextFlags_Password);
    if (app.auth_error) {
        ImGui::PushStyleColor(ImGuiCol_Text, colour(p.danger));
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + size.x);
        ImGui::TextUnformatted(app.auth_error->c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
    ImGui::EndGroup();
}

void signed_in(const app::App& app) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    std::string line = "Signed in as " + (app.me ? app.me->name : app.my_id);
    ImVec2 text = ImGui::CalcTextSize(line.c_str());
    ImGui::SetCursorPos({(vp->WorkSize.x - text.x) * 0.5f, vp->WorkSize.y * 0.4f});
    ImGui::PushStyleColor(ImGuiCol_Text, colour(theme::active().text_muted));
    ImGui::TextUnformatted(line.c_str());
    ImGui::PopStyleColor();
}

// The notice line: a chip at the bottom centre while its time lasts.
void notice_line(const app::App& app, app::Context& ctx) {
    if (!app.toast || ImGui::GetTime() >= app.toast->until) return;
    // Nothing else may ask for the frame in which the notice goes away.
    ctx.repaint_after(std::chrono::duration_cast<app::Clock::duration>(
        std::chrono::duration<double>(app.toast->until - ImGui::GetTime())));
    const auto& p = theme::active();
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const char* text = app.toast->text.c_str();
    ImVec2 size = ImGui::CalcTextSize(text, nullptr, false, vp->WorkSize.x * 0.8f);
    const ImVec2 pad{14, 8};
    ImVec2 min{vp->WorkPos.x + (vp->WorkSize.x - size.x) * 0.5f - pad.x,
               vp->WorkPos.y + vp->WorkSize.y - size.y - pad.y * 2 - 24};
    ImVec2 max{min.x + size.x + pad.x * 2, min.y + size.y + pad.y * 2};
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->AddRectFilled(min, max, kit::to_draw(p.float_bg), 10);
    dl->AddRect(min, max, kit::to_draw(app.toast->error ? p.danger : p.border_strong), 10);
    dl->AddText(nullptr, 0, {min.x + pad.x, min.y + pad.y}, kit::to_draw(app.toast->error ? p.danger : p.text), text,
                nullptr, vp->WorkSize.x * 0.8f);
}

}  // namespace

Screen screen_for(const app::App& app) {
    if (app.token) return Screen::SignedIn;
    if (app.restoring) return Screen::Splash;
    return Screen::SignIn;
}

const char* screen_name(Screen s) {
    switch (s) {
        case Screen::Splash: return "splash";
        case Screen::SignIn: return "sign-in";
        case Screen::SignedIn: return "signed-in";
    }
    return "";
}

void draw(app::App& app, app::Context& ctx) {
    auto screen = screen_for(app);
    if (screen == Screen::Splash) {
        draw_splash();
    } else {
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(vp->WorkPos);
        ImGui::SetNextWindowSize(vp->WorkSize);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, colour(theme::active().window_bg));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        bool open = ImGui::Begin("##screen", nullptr, k_full);
        ImGui::PopStyleVar(2);
        if (open) {
            if (screen == Screen::SignIn) sign_in_card(app);
            else signed_in(app);
        }
        ImGui::End();
        ImGui::PopStyleColor();
    }
    notice_line(app, ctx);
}

}  // namespace tarnwick::ui
