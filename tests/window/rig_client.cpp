// The client as the real-window rig runs it: the real shell, window and
// application state against the service in its settings, with an
// in-memory keychain kept in a file between starts (--keychain), its own
// single-instance port (--instance-port) and a window size (--size WxH);
// commands come on stdin (see support/rig_engine.hpp).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/app.hpp"
#include "call/apart/media_process.hpp"
#include "base/lazy/vips_start.hpp"
#include "base/log.hpp"
#include "shell/run.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "platform/appearance.hpp"
#include "single/instance.hpp"
#include "support/fake_keychain.hpp"
#include "support/rig_engine.hpp"
#include "ui/draw.hpp"
#include "base/repaint.hpp"

namespace {

using namespace tarnwick;

const platform::KeychainEntry k_session{"Tarnwick", "session-token"};

// The keychain's session entry mirrored into a file, so a restarted client
// finds the token the last one stored.
struct KeychainFile {
    test::FakeKeychain& keychain;
    std::string path;
    std::string last;

    void load() {
        if (path.empty()) return;
        std::ifstream in(path);
        std::string token;
        if (std::getline(in, token) && !token.empty()) keychain.write(k_session, token);
        last = token;
    }
    void save() {
        if (path.empty()) return;
        auto entries = keychain.entries();
        auto it = entries.find({k_session.service, k_session.account});
        std::string token = it == entries.end() ? "" : it->second;
        if (token == last) return;
        last = token;
        std::ofstream(path, std::ios::trunc) << token << "\n";
    }
};

class RigApp final : public shell::Application {
public:
    RigApp(shell::Shell& shell, single::Instance instance, KeychainFile& file)
        : ctx_(shell), engine_(shell), file_(file) {
        platform::watch_color_scheme([] { repaint::request(); });
        app_ = app::App::create(ctx_, std::move(instance));
    }
    void logic(shell::Shell&) override {
        engine_.frame_step();
        app_->logic(ctx_);
    }
    void ui(shell::Shell&) override {
        ui::draw(*app_, ctx_);
        engine_.after_draw(*app_, ctx_);
        file_.save();
    }

private:
    shell::WindowContext ctx_;
    test::RigEngine engine_;
    KeychainFile& file_;
    std::unique_ptr<app::App> app_;
};

}  // namespace

int main(int argc, char** argv) {
    // Its calls run in media processes of their own, as the program's do.
    if (auto status = call::apart::entry(argc, argv)) return *status;
    lazy::leave_out_vips_modules();  // as the program does
    test::FakeKeychain keychain;
    KeychainFile file{keychain, "", ""};
    shell::WindowOptions window = shell::default_options();
    single::Options instance_options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--instance-port" && i + 1 < argc) {
            instance_options.port = static_cast<std::uint16_t>(std::atoi(argv[++i]));
        } else if (arg == "--keychain" && i + 1 < argc) {
            file.path = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            std::string size = argv[++i];
            auto x = size.find('x');
            window.width = std::atoi(size.substr(0, x).c_str());
            window.height = std::atoi(size.substr(x + 1).c_str());
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    file.load();
    log::init();
    shell::keep_pictures_between_starts();
    auto instance = single::claim(instance_options);
    if (!instance) {
        std::fprintf(stderr, "another client holds the instance port\n");
        return 3;
    }
    std::string error;
    auto shell = shell::Shell::open(window, error);
    if (!shell) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    RigApp app(*shell, std::move(*instance), file);
    return shell->run(app);
}
