// A private PulseAudio for tests: its own runtime folder and socket, no
// system configuration, one null sink per named device (each sink's monitor
// is the matching source). The program's audio reaches it through ALSA's
// pulse plugin, steered by PULSE_SERVER / PULSE_SINK / PULSE_SOURCE.
#pragma once
#include "support/scratch_dir.hpp"
#include "support/sound_listener.hpp"
#include "support/tone_ends.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tarnwick::test {

class SoundServer {
public:
    // Nothing, with the reason in `why`, when this machine cannot run one.
    static std::unique_ptr<SoundServer> start(const std::vector<std::string>& sinks, std::string& why);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    std::string address() const { return "unix:" + (dir_.path / "native").string(); }
    pid_t pid() const { return pid_; }

    // This process's speaker plays into `sink`, its microphone records `source`
    // (a sink's monitor is "<sink>.monitor"). Set before the first audio use.
    void route_this_process(const std::string& sink, const std::string& source);

    // The environment that routes a client process the same way.
    std::map<std::string, std::string> client_env(const std::string& sink, const std::string& source) const;

    // A listener in this process on `source` (e.g. "<sink>.monitor"); this
    // process's own routing is left as it was.
    Result<std::unique_ptr<SoundListener>> listen(const std::string& source);
    // Bursts of a tone played into `sink`, and an ear for bursts of `hz` on
    // `source`, both in this process; its own routing is left as it was.
    Result<std::unique_ptr<TonePlayer>> play_into(const std::string& sink, call::audio::ToneSpec spec);
    Result<std::unique_ptr<ToneEar>> ear_on(const std::string& source, double hz);

    // Stops and resumes the server process, as a hung sound server would.
    void freeze();
    void thaw();

private:
    SoundServer() = default;
    // Runs `open` with this process's streams going to `sink` and `source`.
    template <class Open>
    auto routed(const std::string& sink, const std::string& source, Open open);

    ScratchDir dir_;
    pid_t pid_ = -1;
    bool frozen_ = false;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace tarnwick::test
