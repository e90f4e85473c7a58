#include "call/engine/peer_session.hpp"

#include "call/engine/candidates.hpp"
#include "call/engine/opus_media.hpp"
#include "call/engine/path_report.hpp"
#include "call/engine/stack_servers.hpp"
#include "call/engine/watch.hpp"
#include "base/log.hpp"

#include <chrono>
#include <thread>
#include <variant>

namespace tarnwick::call::engine {

namespace {

using Clock = std::chrono::steady_clock;

auto logger() { return log::get("call::engine"); }

struct CommandsClosed {};
using Input = std::variant<EngineCommand, PcState, CommandsClosed>;

// Moves the engine's commands into the session's inbox, so that one wait
// serves commands and peer-connection states alike. Ends once every command
// sender is gone.
void forward_commands(Receiver<EngineCommand> commands, Sender<Input> inbox) {
    std::thread([commands = std::move(commands), inbox = std::move(inbox)]() mutable {
        while (auto command = commands.recv()) {
            if (!inbox.send(Input{std::move(*command)})) return;
        }
        inbox.send(Input{CommandsClosed{}});
    }).detach();
}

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

struct Session {
    explicit Session(PeerSessionInputs& inputs) : in(inputs) {}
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

    PeerCallbacks peer_callbacks(Sender<Input> inbox) {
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
        cb.on_pc_state = [diag = in.diag, emit = in.emit, inbox = std::move(inbox)](PcState state) {
            diag("pc_state", std::string(state_name(state)));
            inbox.send(Input{state});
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

    std::optional<std::string> run() {
        auto [state, mic_rx] = make_shared_state();
        shared = std::move(state);
        if (auto o = open_devices(); o.kind == Outcome::Fail) return o.text;

        auto [inbox_tx, inbox] = make_channel<Input>();
        relay_protocol = stack_servers(in.ice_servers).relay_protocol;
        auto made = Peer::create(in.ice_servers, peer_callbacks(inbox_tx), in.peer);
        if (!made) return made.error();
        peer = std::move(*made);

        if (auto error = start_encoder({std::move(mic_rx), peer->track(), shared->stats, in.diag})) return error;

        if (in.role == Role::Caller) {
            auto offer = peer->create_offer();
            if (!offer) return offer.error();
            if (auto refused = set_local(SdpType::Offer, *offer)) return refused;
            offer_pending = true;
            in.signal("offer", {{"type", "offer"}, {"sdp", *offer}});
        }

        forward_commands(std::move(in.commands), std::move(inbox_tx));
        auto next_tick = Clock::now();
        for (;;) {
            auto now = Clock::now();
            if (now >= next_tick) {
                watch.tick(in.diag, *shared, remote_types);
                next_tick = Clock::now() + std::chrono::seconds(1);
            }
            auto input = inbox.recv_for(next_tick - Clock::now());
            if (!input) continue;
            Outcome outcome;
            if (auto* command = std::get_if<EngineCommand>(&*input)) {
                outcome = on_command(std::move(*command));
            } else if (auto* pc = std::get_if<PcState>(&*input)) {
                on_state(*pc);
            } else {
                outcome = end();
            }
            if (outcome.kind == Outcome::Fail) return outcome.text;
            if (outcome.kind == Outcome::End) break;
        }

        in.diag("stats", watch.report(*shared, remote_types, true));
        peer->close();
        audio.reset();
        return std::nullopt;
    }
};

}  // namespace

std::optional<std::string> peer_session(PeerSessionInputs inputs) {
    Session s(inputs);
    return s.run();
}

}  // namespace tarnwick::call::engine
