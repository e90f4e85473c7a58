// The client as the start-up tests run it: the real program with an
// in-memory keychain (seeded with --token), the single-instance port from
// --instance-port, optionally a hidden window (--hidden). Each change of
// the screen shown and of the window's visibility is printed as one line on
// stdout ("screen sign-in login=<name>", "screen signed-in", "visible 1").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.hpp"
#include "shell/run.hpp"
#include "shell/shell.hpp"
#include "support/fake_keychain.hpp"
#include "ui/draw.hpp"

int main(int argc, char** argv) {
    using namespace tarnwick;
    test::FakeKeychain keychain;
    shell::StartOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--instance-port" && i + 1 < argc) {
            options.instance.port = static_cast<std::uint16_t>(std::atoi(argv[++i]));
        } else if (arg == "--token" && i + 1 < argc) {
            keychain.write({"Tarnwick", "session-token"}, argv[++i]);
        } else if (arg == "--hidden") {
            options.window.visible = false;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    std::string last_screen;
    int last_visible = -1;
    options.after_frame = [&](const app::App& app, shell::Shell&) {
        std::string screen = ui::screen_name(ui::screen_for(app));
        if (screen == "sign-in") screen += " login=" + app.login_name;
        if (screen != last_screen) {
            last_screen = screen;
            std::printf("screen %s\n", screen.c_str());
        }
        std::fflush(stdout);
    };
    // A hidden window draws no frames: its visibility is told from the frame step.
    options.after_step = [&](const app::App&, shell::Shell& shell) {
        int visible = shell.visible() ? 1 : 0;
        if (visible != last_visible) {
            last_visible = visible;
            std::printf("visible %d\n", visible);
            std::fflush(stdout);
        }
    };
    return shell::program_main(options);
}
