/*
 * Starts a private PulseAudio daemon in a scratch folder and steers audio clients to it through
 * environment variables. start checks for the program and ALSA's pulse plugin, launches the daemon
 * with a null sink per name, and takes its process id from the pid file. listen, play_into and
 * ear_on set the routing first and open their stream after it. Freezing, thawing and shutdown are
 * signals to the stored pid.
 */
#include "support/sound_server.hpp"

#include "support/child_process.hpp"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

#include <signal.h>

namespace tarnwick::test {
namespace {

// Tries the PATH folders in order and returns the first match. For "/usr/bin:/bin" the entries
// start at 0 and 9; the next start, 14, is past the end and stops the loop.
std::optional<std::string> on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= all.size();) {
        std::size_t end = all.find(':', at);
        if (end == std::string::npos) end = all.size();
        auto full = std::filesystem::path(all.substr(at, end - at)) / program;
        if (std::filesystem::exists(full)) return full.string();
        at = end + 1;
    }
    return std::nullopt;
}

// Without this plugin the program's ALSA streams couldn't reach the server, even with the server
// running.
bool alsa_pulse_plugin() {
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/alsa-lib", "/usr/lib/aarch64-linux-gnu/alsa-lib", "/usr/lib/alsa-lib"})
        if (std::filesystem::exists(std::filesystem::path(dir) / "libasound_module_pcm_pulse.so")) return true;
    return false;
}

}  // namespace

std::unique_ptr<SoundServer> SoundServer::start(const std::vector<std::string>& sinks, std::string& why) {
    const auto program = on_path("pulseaudio");
    if (!program) {
        why = "no sound server here: pulseaudio is not installed (scripts/setup installs it)";
        return nullptr;
    }
    if (!alsa_pulse_plugin()) {
        why = "no sound server here: ALSA's pulse plugin (libasound2-plugins) is not installed";
        return nullptr;
    }
    std::unique_ptr<SoundServer> server(new SoundServer());
    const std::string dir = server->dir_.path.string();
    // "-n" skips the default startup script, so only the modules named here are loaded. The idle
    // time of -1 keeps the server up while no client is connected, and anonymous access spares
    // clients the cookie.
    std::vector<std::string> args = {
        "-n", "--daemonize=yes", "--use-pid-file=yes", "--exit-idle-time=-1", "--disable-shm=yes",
        "--realtime=no", "--high-priority=no", "--log-target=file:" + dir + "/server.log",
        "-L", "module-native-protocol-unix socket=" + dir + "/native auth-anonymous=1"};
    for (const std::string& sink : sinks) {
        args.push_back("-L");
        args.push_back("module-null-sink sink_name=" + sink + " rate=48000 channels=2");
    }
    const char* path = std::getenv("PATH");
    // HOME and the XDG folders point into the scratch folder, which keeps the user's own
    // PulseAudio files out of it and puts the pid file at pulse/pid below it.
    std::map<std::string, std::string> env = {
        {"HOME", dir}, {"XDG_RUNTIME_DIR", dir}, {"XDG_CONFIG_HOME", dir + "/config"},
        {"PATH", path ? path : "/usr/bin:/bin"}};
    // The daemonizing parent exits once the server is ready, or says it failed.
    ChildProcess launcher(*program, args, env);
    auto status = launcher.wait_exit(std::chrono::seconds(20));
    if (!status || *status != 0) {
        why = "no sound server here: pulseaudio did not start (see " + dir + "/server.log): " +
              read_text(server->dir_.path / "server.log");
        return nullptr;
    }
    // The launcher's own pid is no use, since the daemon is another process. stoi throws when the
    // text has no number; pid_ then stays -1 and the destructor sends no signal.
    try {
        server->pid_ = std::stoi(read_text(server->dir_.path / "pulse" / "pid"));
    } catch (...) {
        why = "no sound server here: pulseaudio left no pid file";
        return nullptr;
    }
    // Stops the client library from starting a server of its own when this one can't be reached.
    write_text(server->dir_.path / "client.conf", "autospawn = no\n");
    return server;
}

void SoundServer::route_this_process(const std::string& sink, const std::string& source) {
    // The ScopedEnv objects are kept in env_, so they last as long as this SoundServer does.
    for (const auto& [name, value] : client_env(sink, source))
        env_.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
}

std::map<std::string, std::string> SoundServer::client_env(const std::string& sink, const std::string& source) const {
    return {{"PULSE_SERVER", address()},
            {"PULSE_SINK", sink},
            {"PULSE_SOURCE", source},
            {"PULSE_CLIENTCONFIG", (dir_.path / "client.conf").string()}};
}

template <class Open>
auto SoundServer::routed(const std::string& sink, const std::string& source, Open open) {
    // The sound server's client library reads these as each stream connects.
    // They stay set afterwards: the streams already open read the
    // environment on their own threads, and taking a name out of it moves
    // the others under them. A side not named is left as it was.
    setenv("PULSE_SERVER", address().c_str(), 1);
    if (!sink.empty()) setenv("PULSE_SINK", sink.c_str(), 1);
    if (!source.empty()) setenv("PULSE_SOURCE", source.c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (dir_.path / "client.conf").string().c_str(), 1);
    return open();
}

Result<std::unique_ptr<SoundListener>> SoundServer::listen(const std::string& source) {
    return routed("", source, [] { return SoundListener::open(); });
}

Result<std::unique_ptr<TonePlayer>> SoundServer::play_into(const std::string& sink, call::audio::ToneSpec spec) {
    return routed(sink, "", [&] { return TonePlayer::open(spec); });
}

Result<std::unique_ptr<ToneEar>> SoundServer::ear_on(const std::string& source, double hz) {
    return routed("", source, [&] { return ToneEar::open(hz); });
}

void SoundServer::freeze() {
    // SIGSTOP can't be caught or ignored. frozen_ records only a signal that was sent, so thaw
    // continues only what freeze stopped.
    if (pid_ > 0 && kill(pid_, SIGSTOP) == 0) frozen_ = true;
}

void SoundServer::thaw() {
    if (pid_ > 0 && frozen_) kill(pid_, SIGCONT);
    frozen_ = false;
}

// A stopped process wouldn't act on SIGTERM until continued, hence the thaw first. The pid check
// keeps kill from getting -1, which addresses every process within reach.
SoundServer::~SoundServer() {
    if (pid_ <= 0) return;
    thaw();
    kill(pid_, SIGTERM);
    // Not our child once daemonized: wait for it to be gone before its folder goes.
    for (int i = 0; i < 200 && kill(pid_, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reached after about 2 s of polling (200 times 10 ms). Signal 0 sends nothing and only tells
    // whether the process exists.
    if (kill(pid_, 0) == 0) kill(pid_, SIGKILL);
}

}  // namespace tarnwick::test
