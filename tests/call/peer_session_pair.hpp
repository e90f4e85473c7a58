// Two call sessions in one process, their signals carried by an in-memory
// pipe, each with a paced fake audio device that plays one tone and listens
// for the other's. A filter on the pipe lets a test reorder, repeat or
// rewrite signals on their way.
#pragma once
#include "call/audio/fake_device.hpp"
#include "call/engine/peer_session.hpp"
#include "call/engine/runtime.hpp"
#include "call_signal/live_registry.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::call::test {

using namespace std::chrono_literals;

struct Diagnostics {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, nlohmann::json>> all;

    void add(std::string_view event, nlohmann::json data) {
        {
            std::lock_guard lock(mutex);
            all.emplace_back(std::string(event), std::move(data));
        }
        changed.notify_all();
    }
    std::vector<nlohmann::json> of(const std::string& event) {
        std::lock_guard lock(mutex);
        std::vector<nlohmann::json> out;
        for (auto& [e, d] : all) {
            if (e == event) out.push_back(d);
        }
        return out;
    }
    std::vector<std::string> names() {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (auto& [e, d] : all) out.push_back(e);
        return out;
    }
    // Waits until `event` was reported at least `count` times.
    bool wait_for(const std::string& event, std::size_t count = 1, std::chrono::milliseconds limit = 15s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] {
            std::size_t n = 0;
            for (auto& [e, d] : all) n += e == event;
            return n >= count;
        });
    }
};

struct Side {
    Role role;
    Diagnostics diags;
    Sender<engine::EngineCommand> commands;
    Receiver<engine::EngineCommand> command_rx;  // until the session takes it
    Receiver<CallEvent> events;
    audio::FakeAudio audio;
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<std::optional<std::string>> result;  // set once the session returned
    std::vector<std::pair<std::string, nlohmann::json>> sent;  // signals, in order
    std::thread thread;

    Side(Role r, audio::FakeSpec spec) : role(r), audio(audio::fake_audio(std::move(spec))) {
        std::tie(commands, command_rx) = make_channel<engine::EngineCommand>();
    }
    ~Side() {
        if (thread.joinable()) {
            commands.send(engine::EngineCommand{engine::EngineCommand::Hangup{}});
            thread.join();
        }
    }

    // Starts the session; `signal` carries what it sends to the peer.
    void start(std::vector<IceServer> servers, SignalFn signal, engine::PeerOptions options = {}) {
        auto [ev_tx, ev_rx] = make_channel<CallEvent>();
        events = std::move(ev_rx);
        engine::PeerSessionInputs in;
        in.role = role;
        in.ice_servers = std::move(servers);
        in.commands = std::move(command_rx);
        in.emit = [ev_tx](CallEvent e) { ev_tx.send(std::move(e)); };
        in.signal = [this, signal = std::move(signal)](const std::string& kind, const nlohmann::json& data) {
            {
                std::lock_guard lock(mutex);
                sent.emplace_back(kind, data);
            }
            signal(kind, data);
        };
        in.diag = [this](std::string_view e, nlohmann::json d) { diags.add(e, std::move(d)); };
        in.call_id = "call-1";
        in.open_audio = audio.open;
        in.peer = options;
        thread = std::thread([this, in = std::move(in)]() mutable {
            std::optional<std::string> r = "no run time";
            if (auto runtime = engine::Runtime::build(2)) {
                in.io = (*runtime)->io();
                r = (*runtime)->block_on(engine::peer_session(std::move(in)));
            }
            {
                std::lock_guard lock(mutex);
                result = std::move(r);
            }
            finished.notify_all();
        });
    }

    std::optional<std::optional<std::string>> wait_result(std::chrono::milliseconds limit = 15s) {
        std::unique_lock lock(mutex);
        finished.wait_for(lock, limit, [&] { return result.has_value(); });
        return result;
    }

    void hang_up() { commands.send(engine::EngineCommand{engine::EngineCommand::Hangup{}}); }

    // Waits for the next event that is `want`; events before it are skipped.
    bool wait_event(const CallEvent& want, std::chrono::milliseconds limit = 15s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = until - std::chrono::steady_clock::now();
            if (left <= 0s) return false;
            auto e = events.recv_for(left);
            if (e && *e == want) return true;
            if (!e && events.senders_gone()) return false;
        }
    }
};

// Signals from one side to the other; the filter may pass, drop, repeat or
// change each one (it calls `deliver` as often as it likes).
using Deliver = std::function<void(const std::string& kind, const nlohmann::json& data)>;
using Filter = std::function<void(const std::string& kind, const nlohmann::json& data, const Deliver& deliver)>;

inline SignalFn pipe_to(Side& to, Filter filter = {}) {
    Deliver deliver = [&to](const std::string& kind, const nlohmann::json& data) { feed(to.commands, kind, data); };
    return [deliver, filter = std::move(filter)](const std::string& kind, const nlohmann::json& data) {
        if (filter) {
            filter(kind, data, deliver);
        } else {
            deliver(kind, data);
        }
    };
}

inline audio::FakeSpec plays(double hz, double listens) {
    audio::FakeSpec spec;
    spec.tone = audio::ToneSpec{hz, 8000.0, 200, 500};
    spec.listen_hz = listens;
    return spec;
}

}  // namespace tarnwick::call::test
