#include "call/engine/peer_session.hpp"

#include <boost/asio/this_coro.hpp>

#include <chrono>
#include <utility>
#include <variant>

#include "base/log.hpp"
#include "call/diag.hpp"
#include "call/engine/candidates.hpp"
#include "call/engine/command_inbox.hpp"
#include "call/engine/opus_media.hpp"
#include "call/engine/path_report.hpp"
#include "call/engine/stack_servers.hpp"
#include "call/engine/watch.hpp"
#include "net/wakeup.hpp"

namespace tarnwick::call::engine {

namespace {

using Clock = std::chrono::steady_clock;

auto logger() { return log::get("call::engine"); }

// The session's two channels, commands and peer-connection states, waking
// one waiter on the session's strand, so that one wait serves both and the
// ticker's deadline.
struct Inbox {
    Inbox(Receiver<EngineCommand> c, Receiver<PcState> s, net::Strand strand,
          const std::shared_ptr<boost::asio::io_context>& io)
        : commands(std::move(c)), states(std::move(s)), wake(std::move(strand)) {
        commands.set_waker(StrandWaker{io, wake});
        states.set_waker(StrandWaker{io, wake});
    }
    ~Inbox() {
        commands.set_waker({});
        states.set_waker({});
    }
    Inbox(const Inbox&) = delete;
    Inbox& operator=(const Inbox&) = delete;

    // The next command; nothing when none is queued. `closed` once every
    // sender is gone and nothing is left.
    std::optional<EngineCommand> command(bool& closed) {
        auto c = commands.try_recv();
        if (!c && commands.senders_gone()) {
            // A last command may have landed between the two looks.
            c = commands.try_recv();
            closed = !c;
        }
        return c;
    }

    Receiver<EngineCommand> commands;
    Receiver<PcState> states;
    net::Wakeup wake;
};

struct LocalTypes {
    std::mutex mutex;
    TypeCounts counts;
};

nlohmann::json counts_json(const TypeCounts& counts) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [type, n] : counts) out[type] = n;
    return out;
}

struct Outcome {
    enum { Go, End, Fail } kind = Go;
    std::string text;
};
Outcome go() { return {}; }
Outcome end() { return {Outcome::End, {}}; }
Outcome failed(std::string text) { return {Outcome::Fail, std::move(text)}; }

struct PeerCall {
    explicit PeerCall(PeerSessionInputs& inputs) : in(inputs) {}
    PeerSessionInputs& in;
    std::shared_ptr<Shared> shared;
    std::unique_ptr<audio::AudioIo> audio;
    std::unique_ptr<Peer> peer;
    std::shared_ptr<LocalIce> local_ice = std::make_shared<LocalIce>();
    std::string relay_protocol;

    bool answered = false;
    bool offer_pending = false;  // a local offer waits for its answer
    std::vector<nlohmann::json> pending_ice;
    TypeCounts remote_types;
    std::vector<MediaIce> remote_media;
    std::optional<Clock::time_point> lost_since;
    Watch watch;

    std::optional<std::string> set_local(SdpType type, const std::string& sdp) {
        {
            // Before the stack has it, since gathering starts at once and
            // every candidate must carry this description's ufrag.
            std::lock_guard lock(local_ice->mutex);
            local_ice->media = media_ice(sdp);
        }
        return peer->set_local(type, sdp);
    }

    void add_ice(const nlohmann::json& value) {
        auto init = read_candidate(value);
        if (!init) {
            logger()->debug("call: bad ice candidate: {}", init.error());
            return;
        }
        auto mline = candidate_mline(*init, remote_media);
        if (!mline) {
            logger()->debug("call: ice candidate refused: {}", mline.error());
            return;
        }
        peer->add_ice(*mline, init->candidate);
    }

    Outcome on_sdp(const EngineCommand::Sdp& cmd) {
        SdpType type{};
        if (cmd.kind == "offer") {
            type = SdpType::Offer;
        } else if (cmd.kind == "answer") {
            type = SdpType::Answer;
        } else {
            logger()->warn("call: unknown sdp kind {}", cmd.kind);
            return go();
        }
        // A resent offer can draw a second answer; the first one already
        // settled the negotiation.
        if (type == SdpType::Answer && !offer_pending) {
            logger()->info("call: answer without a pending offer ignored");
            return go();
        }
        if (auto bad = check_sdp(cmd.sdp)) return failed(*bad);
        in.diag("remote_sdp", cmd.kind);
        if (auto refused = peer->set_remote(type, cmd.sdp)) return failed("remote " + cmd.kind + ": " + *refused);
        remote_media = media_ice(cmd.sdp);
        answered = true;
        if (type == SdpType::Answer) offer_pending = false;
        for (auto& candidate : std::exchange(pending_ice, {})) add_ice(candidate);
        if (type == SdpType::Offer) {
            auto answer = peer->create_answer();
            if (!answer) return failed(answer.error());
            if (auto refused = set_local(SdpType::Answer, *answer)) return failed(*refused);
            in.signal("answer", {{"type", "answer"}, {"sdp", *answer}});
        }
        return go();
    }

    Outcome on_command(EngineCommand command) {
        if (auto* sdp = std::get_if<EngineCommand::Sdp>(&command.kind)) return on_sdp(*sdp);
        if (auto* ice = std::get_if<EngineCommand::Ice>(&command.kind)) {
            if (auto c = ice->candidate.find("candidate"); ice->candidate.is_object() && c != ice->candidate.end() &&
                                                           c->is_string()) {
                ++remote_types[candidate_type(c->get<std::string>())];
            }
            if (answered) {
                add_ice(ice->candidate);
            } else {
                pending_ice.push_back(std::move(ice->candidate));
            }
            return go();
        }
        if (auto* mute = std::get_if<EngineCommand::Mute>(&command.kind)) {
            shared->muted.store(mute->muted);
            return go();
        }
        if (std::holds_alternative<EngineCommand::SocketBack>(command.kind)) {
            in.diag("socket_back", {{"answered", answered}, {"lost", lost_since.has_value()}});
            return go();
        }
        return end();
    }

    void on_state(PcState state) {
        if (state == PcState::Disconnected || state == PcState::Failed) {
            if (!lost_since) lost_since = Clock::now();
        } else if (state == PcState::Connected) {
            lost_since.reset();
            in.diag("path", chosen_path(peer->stats(), relay_protocol));
        }
    }

    Outcome open_devices() {
        auto first = [&] {
            auto [mic, speaker] = callbacks(shared);
            return in.open_audio(std::move(mic), std::move(speaker));
        }();
        if (!first) {
            in.diag("audio_error", {{"error", first.error()}, {"fallback", false}});
            auto [mic, speaker] = callbacks(shared);
            first = in.open_audio(std::move(mic), std::move(speaker));
            if (!first) {
                in.diag("audio_error", {{"error", first.error()}, {"fallback", true}});
                return failed("audio: " + first.error());
            }
        }
        audio = std::move(*first);
        auto description = audio->describe();
        in.diag("audio_open", description ? *description : nlohmann::json());
        return go();
    }

    PeerCallbacks peer_callbacks(Sender<PcState> states) {
        auto local_types = std::make_shared<LocalTypes>();
        PeerCallbacks cb;
        cb.on_candidate = [local_types, ice = local_ice, signal = in.signal,
                           diag = in.diag](std::optional<LocalCandidate> candidate) {
            if (!candidate) {
                TypeCounts copy;
                {
                    std::lock_guard lock(local_types->mutex);
                    copy = local_types->counts;
                }
                diag("ice_local", counts_json(copy));
                return;
            }
            {
                std::lock_guard lock(local_types->mutex);
                ++local_types->counts[candidate_type(candidate->candidate)];
            }
            MediaIce media;
            {
                std::lock_guard lock(ice->mutex);
                if (candidate->mline < ice->media.size()) media = ice->media[candidate->mline];
            }
            signal("ice", candidate_json(candidate->candidate, media, candidate->mline));
        };
        cb.on_ice_state = [diag = in.diag](std::string_view state) { diag("ice_state", std::string(state)); };
        cb.on_pc_state = [diag = in.diag, emit = in.emit, states = std::move(states)](PcState state) {
            diag("pc_state", std::string(state_name(state)));
            states.send(state);
            switch (state) {
                case PcState::Disconnected:
                case PcState::Failed: emit(CallEvent{CallEvent::Unstable{}}); break;
                case PcState::Connected: emit(CallEvent{CallEvent::Connected{}}); break;
                case PcState::Closed: emit(CallEvent{CallEvent::Ended{"closed"}}); break;
                default: break;
            }
        };
        cb.on_remote_track = [shared = shared, diag = in.diag](const std::string& codec, int channels) {
            auto track = std::make_shared<RemoteTrack>(shared, diag, codec, channels);
            return [track](std::span<const std::uint8_t> payload) { track->on_packet(payload); };
        };
        return cb;
    }

    boost::asio::awaitable<SessionOutcome> run() {
        auto [state, mic_rx] = make_shared_state();
        shared = std::move(state);
        if (auto o = open_devices(); o.kind == Outcome::Fail) co_return o.text;

        auto [states_tx, states_rx] = make_channel<PcState>();
        relay_protocol = stack_servers(in.ice_servers).relay_protocol;
        auto made = Peer::create(in.ice_servers, peer_callbacks(std::move(states_tx)), in.peer);
        if (!made) co_return made.error();
        peer = std::move(*made);

        if (auto error = start_encoder({std::move(mic_rx), peer->track(), shared->stats, in.diag})) co_return error;

        if (in.role == Role::Caller) {
            auto offer = peer->create_offer();
            if (!offer) co_return offer.error();
            if (auto refused = set_local(SdpType::Offer, *offer)) co_return refused;
            offer_pending = true;
            in.signal("offer", {{"type", "offer"}, {"sdp", *offer}});
        }

        auto executor = co_await boost::asio::this_coro::executor;
        Inbox inbox(std::move(in.commands), std::move(states_rx), net::Strand(executor), in.io);
        auto next_tick = Clock::now();
        // Commands and states take turns when both wait, so neither starves.
        bool states_first = false;
        for (;;) {
            if (Clock::now() >= next_tick) {
                watch.tick(in.diag, *shared, remote_types);
                next_tick = Clock::now() + std::chrono::seconds(1);
            }
            Outcome outcome;
            bool closed = false;
            std::optional<PcState> pc;
            std::optional<EngineCommand> command;
            if (states_first) pc = inbox.states.try_recv();
            if (!pc) command = inbox.command(closed);
            if (!command && !closed && !states_first) pc = inbox.states.try_recv();
            states_first = !states_first;
            if (command) {
                outcome = on_command(std::move(*command));
            } else if (pc) {
                on_state(*pc);
            } else if (closed) {
                outcome = end();
            } else {
                co_await inbox.wake.wait_until(next_tick);
                continue;
            }
            if (outcome.kind == Outcome::Fail) co_return outcome.text;
            if (outcome.kind == Outcome::End) break;
        }

        in.diag("stats", watch.report(*shared, remote_types, true));
        peer->close();
        audio.reset();
        co_return std::nullopt;
    }
};

}  // namespace

boost::asio::awaitable<SessionOutcome> peer_session(PeerSessionInputs inputs) {
    PeerCall call(inputs);
    co_return co_await call.run();
}

PeerSessionInputs peer_inputs(SessionInputs in, audio::Opener open_audio) {
    PeerSessionInputs out;
    out.role = in.role;
    out.ice_servers = std::move(in.ice_servers);
    out.commands = std::move(in.commands);
    out.emit = [events = std::move(in.events), repaint = std::move(in.repaint)](CallEvent event) {
        call::emit(events, repaint, std::move(event));
    };
    out.signal = std::move(in.signal);
    out.diag = [id = in.call_id](std::string_view event, nlohmann::json data) {
        call::diag(id, std::string(event), data);
    };
    out.call_id = std::move(in.call_id);
    out.open_audio = std::move(open_audio);
    out.io = std::move(in.io);
    return out;
}

}  // namespace tarnwick::call::engine
