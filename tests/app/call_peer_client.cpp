// The far side of a call for the tests that run one across two processes: a
// whole application state with its real network client and call engine,
// signed in with --token against --url, its frames stepped without a window,
// and a paced fake device that plays --tone and listens for --listen (with
// --fail, every device opening fails with that text). With --sound-devices
// it uses the computer's default microphone and speaker instead, as the
// application does (chosen by the environment, e.g. the sound server's sink
// and source), and hears nothing itself. With --accept it answers every call
// that rings once it knows its servers; with --call <user id> it calls that
// user once it is live; with --relay-only its calls use relayed
// candidates only.
//
// It prints one line per change: "live", "calling <call id>", "ringing <call id>",
// "phase <n>", "ended <notice>" (the notice shown, "error: " before an
// error's), "heard <onsets>". It reads "call <user id>", "accept", "hangup"
// and "quit" from stdin. With --sound-devices its ring tones sound on the speaker too.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "call/audio/devices.hpp"
#include "call/audio/fake_device.hpp"
#include "call/audio/opener.hpp"
#include "call/engine/peer_session.hpp"
#include "support/fake_context.hpp"
#include "support/fake_keychain.hpp"
#include "support/recording_session.hpp"

namespace {

using namespace tarnwick;

struct Args {
    std::string url, token, fail, call;
    double tone = 0, listen = 0;
    bool accept = false;
    bool relay_only = false;
    bool sound_devices = false;
};

std::optional<Args> read_args(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--url") a.url = value();
        else if (arg == "--token") a.token = value();
        else if (arg == "--tone") a.tone = std::atof(value().c_str());
        else if (arg == "--listen") a.listen = std::atof(value().c_str());
        else if (arg == "--fail") a.fail = value();
        else if (arg == "--accept") a.accept = true;
        else if (arg == "--relay-only") a.relay_only = true;
        else if (arg == "--sound-devices") a.sound_devices = true;
        else if (arg == "--call") a.call = value();
        else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return std::nullopt;
        }
    }
    if (a.url.empty() || a.token.empty()) return std::nullopt;
    return a;
}

// Lines from stdin, taken by the frame loop without waiting.
struct Input {
    std::mutex mutex;
    std::vector<std::string> lines;
    bool closed = false;
    std::optional<std::string> take() {
        std::lock_guard lock(mutex);
        if (lines.empty()) return std::nullopt;
        auto line = lines.front();
        lines.erase(lines.begin());
        return line;
    }
};

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    auto args = read_args(argc, argv);
    if (!args) return 2;

    call::audio::FakeSpec spec;
    if (args->tone > 0) spec.tone = call::audio::ToneSpec{args->tone, 8000.0, 200, 500};
    spec.listen_hz = args->listen;
    spec.fail = args->fail;
    auto audio = call::audio::fake_audio(spec);
    const call::audio::Opener opener = args->sound_devices ? call::audio::Opener(&call::audio::imp::open) : audio.open;
    call::audio::use_opener(opener);
    if (args->sound_devices) call::Ringer::use_opener(opener);
    if (args->relay_only) {
        call::engine::use_session([open = opener](call::engine::SessionInputs in) {
            auto inputs = call::engine::peer_inputs(std::move(in), open);
            inputs.peer.relay_only = true;
            return call::engine::peer_session(std::move(inputs));
        });
    }

    auto input = std::make_shared<Input>();
    std::thread([input] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::lock_guard lock(input->mutex);
            input->lines.push_back(line);
        }
        std::lock_guard lock(input->mutex);
        input->closed = true;
    }).detach();

    test::FakeKeychain keychain;
    test::FakeContext ctx;
    app::App app;
    app.permission_asked = true;
    if (args->sound_devices) app.warm_sound = &call::audio::imp::warm_up;  // as the real client does
    app.config.base_url = args->url;
    app.net = net::Net::start([] {});
    app.net.send(net::NetCommand{net::NetCommand::Resume{args->url, args->token}});

    bool live = false;
    bool called = false;
    bool in_call = false;
    int phase = -1;
    std::uint64_t heard = 0;
    for (;;) {
        app.logic(ctx);
        ctx.next_frame();
        if (!live && app.conn == app::ConnState::Connected && !app.my_id.empty()) {
            live = true;
            say("live");
        }
        if (live && !called && !args->call.empty()) {
            called = true;
            app.start_call(args->call, ctx);
            if (app.call) say("calling " + app.call->call_id);
        }
        if (app.call && !in_call) {
            in_call = true;
            if (app.call->phase == 1) say("ringing " + app.call->call_id);
        }
        if (app.call && args->accept && app.call->phase == 1 && app.ice_cache) app.accept_call(ctx);
        if (app.call && app.call->phase != phase) {
            phase = app.call->phase;
            say("phase " + std::to_string(phase));
        }
        if (!app.call && in_call) {
            in_call = false;
            phase = -1;
            std::string notice;
            if (app.toast) notice = std::string(app.toast->error ? "error: " : "") + app.toast->text;
            say("ended " + notice);
        }
        if (auto n = audio.probe->detector.onsets().size(); n != heard) {
            heard = n;
            say("heard " + std::to_string(n));
        }
        auto line = input->take();
        if (line && line->starts_with("call ")) {
            app.start_call(line->substr(5), ctx);
            if (app.call) say("calling " + app.call->call_id);
        }
        if (line == "accept" && app.call && app.call->phase == 1) app.accept_call(ctx);
        if (line == "hangup") app.hang_up();
        if (line == "quit") break;
        {
            std::lock_guard lock(input->mutex);
            if (input->closed && input->lines.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    app.call.reset();
    // The engine ends on its own thread; the process must not end under it.
    return test::wait_threads("tarnwick-call", 0) ? 0 : 1;
}
