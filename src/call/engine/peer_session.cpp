#include "call/engine/peer_session.hpp"

#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <utility>
#include <variant>

#include "base/log.hpp"
#include "call/diag.hpp"
#include "call/engine/candidates.hpp"
#include "call/engine/command_inbox.hpp"
#include "call/engine/link.hpp"
#include "call/engine/opus_media.hpp"
#include "call/engine/path_report.hpp"
#include "call/engine/recovery.hpp"
#include "call/engine/rtp_liveness.hpp"
#include "call/engine/stack_servers.hpp"
#include "call/engine/watch.hpp"
#include "net/wakeup.hpp"

namespace tarnwick::call::engine {

namespace {

using Clock = std::chrono::steady_clock;

auto logger() { return log::get("call::engine"); }

// A state of one peer connection; a restart builds a new one, and what the
// old one still had queued is of no interest then.
struct PeerState {
    unsigned generation = 0;
    PcState state = PcState::Unspecified;
    bool from_media = false;  // told by the packet count, not by the stack
    // When a loss told by the packet count began: the last packet, not the
    // look that noticed the quiet after it.
    std::optional<Instant> since;
};

// The session's two channels, commands and peer-connection states, waking
// one waiter on the session's strand, so that one wait serves both and the
// ticker's deadline.
struct Inbox {
    Inbox(Receiver<EngineCommand> c, Receiver<PeerState> s, net::Strand strand,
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
    Receiver<PeerState> states;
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

// The encoder writes to the current peer connection and, while a restart
// is under way, to the one before it, whichever of them is connected.
struct TrackSwitch {
    std::mutex mutex;
    std::array<TrackSink, 2> sinks;

    std::array<TrackSink, 2> current() {
        std::lock_guard lock(mutex);
        return sinks;
    }
    void use(TrackSink now, TrackSink before = {}) {
        std::lock_guard lock(mutex);
        sinks = {std::move(now), std::move(before)};
    }
    static bool up(const TrackSink& sink) { return sink.connected && sink.connected(); }
    static TrackSink through(const std::shared_ptr<TrackSwitch>& self) {
        return TrackSink{
            [self] {
                auto sinks = self->current();
                return up(sinks[0]) || up(sinks[1]);
            },
            [self](std::span<const std::uint8_t> payload, std::chrono::nanoseconds duration) {
                std::optional<std::string> failure = "track closed";
                for (auto& sink : self->current()) {
                    if (!up(sink)) continue;
                    auto refused = sink.write(payload, duration);
                    if (!refused || failure == "track closed") failure = std::move(refused);
                }
                return failure;
            },
        };
    }
};

// How often the session looks at the incoming packet count.
constexpr auto liveness_look = std::chrono::milliseconds(100);
constexpr auto path_wait = std::chrono::seconds(6);
// Candidates held for a description that has not come yet.
constexpr std::size_t held_ice_limit = 64;

struct PeerCall {
    explicit PeerCall(PeerSessionInputs& inputs) : in(inputs) {}
    PeerSessionInputs& in;
    std::shared_ptr<Shared> shared;
    AudioSlot audio;
    std::unique_ptr<Peer> peer;
    // The last connected peer connection, kept while a restart is under way:
    // when the old path comes back first, it carries the call meanwhile.
    std::unique_ptr<Peer> previous;
    // Packets that reached the current peer connection's track: the old one
    // goes only once the new one carries sound.
    std::shared_ptr<std::atomic<std::uint64_t>> peer_packets = std::make_shared<std::atomic<std::uint64_t>>(0);
    unsigned generation = 0;
    std::shared_ptr<LocalIce> local_ice = std::make_shared<LocalIce>();
    std::shared_ptr<LocalTypes> local_types = std::make_shared<LocalTypes>();
    std::shared_ptr<TrackSwitch> track = std::make_shared<TrackSwitch>();
    std::optional<Sender<PeerState>> states_tx;
    std::string relay_protocol;

    bool answered = false;
    struct PathDue {
        Instant since;
        bool previous = false;  // the old peer connection carries the call
    };
    std::optional<PathDue> path_due;
    bool offer_pending = false;  // a local offer waits for its answer
    bool remote_set = false;     // the current peer connection has a remote description
    Link link;
    std::string remote_session;  // the session id of the peer's description in force
    std::vector<nlohmann::json> pending_ice;
    TypeCounts remote_types;
    std::vector<MediaIce> remote_media;
    Recovery recovery;
    RtpLiveness liveness;
    std::optional<std::string> end_reason;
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

    // `hold`: a candidate of an ICE generation not known yet (the peer's
    // restart offer may come after its first new candidates) waits for the
    // next remote description instead of being refused.
    void add_ice(const nlohmann::json& value, bool hold) {
        auto init = read_candidate(value);
        if (!init) {
            logger()->debug("call: bad ice candidate: {}", init.error());
            return;
        }
        auto mline = candidate_mline(*init, remote_media);
        if (!mline) {
            const bool other_generation = init->username_fragment && !init->username_fragment->empty() &&
                                          std::none_of(remote_media.begin(), remote_media.end(), [&](const MediaIce& m) {
                                              return m.ufrag == *init->username_fragment;
                                          });
            if (hold && other_generation) {
                hold_ice(value);
                return;
            }
            logger()->debug("call: ice candidate refused: {}", mline.error());
            return;
        }
        peer->add_ice(*mline, init->candidate);
    }

    void hold_ice(nlohmann::json value) {
        if (pending_ice.size() >= held_ice_limit) pending_ice.erase(pending_ice.begin());
        pending_ice.push_back(std::move(value));
    }

    // The next peer connection; its states count once it takes over.
    Result<std::unique_ptr<Peer>> make_peer() {
        next_packets = std::make_shared<std::atomic<std::uint64_t>>(0);
        return Peer::create(in.ice_servers, peer_callbacks(generation + 1, next_packets), in.peer);
    }
    std::shared_ptr<std::atomic<std::uint64_t>> next_packets;

    // The new peer connection takes over negotiation. The last connected one
    // stays until the new one connects; one that never connected goes
    // without a word.
    void switch_to(std::unique_ptr<Peer> next) {
        report_path_now();
        if (peer && link.peer_connected) {
            if (previous) previous->close(false);
            previous = std::move(peer);
        } else if (peer) {
            peer->close(false);
        }
        peer = std::move(next);
        ++generation;
        peer_packets = next_packets;
        on_new_peer(link);
        track->use(peer->track(), previous ? previous->track() : TrackSink{});
        remote_set = false;
        remote_media.clear();
    }

    void drop_previous() {
        if (!previous) return;
        if (path_due && path_due->previous) report_path_now();
        previous->close(false);
        previous.reset();
        track->use(peer->track());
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
        const std::string session = sdp_session_id(cmd.sdp);
        // An offer from a new session of the peer is its ICE restart: it
        // built a fresh peer connection, and so does this side.
        if (type == SdpType::Offer && remote_set && session != remote_session) {
            auto fresh = make_peer();
            if (!fresh) return failed(fresh.error());
            switch_to(std::move(*fresh));
        }
        if (auto refused = peer->set_remote(type, cmd.sdp)) return failed("remote " + cmd.kind + ": " + *refused);
        remote_media = media_ice(cmd.sdp);
        remote_session = session;
        remote_set = true;
        answered = true;
        if (type == SdpType::Answer) offer_pending = false;
        for (auto& candidate : std::exchange(pending_ice, {})) add_ice(candidate, false);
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
            if (remote_set) {
                add_ice(ice->candidate, true);
            } else {
                hold_ice(std::move(ice->candidate));
            }
            return go();
        }
        if (auto* mute = std::get_if<EngineCommand::Mute>(&command.kind)) {
            shared->muted.store(mute->muted);
            return go();
        }
        if (std::holds_alternative<EngineCommand::SocketBack>(command.kind)) {
            in.diag("socket_back", {{"answered", answered}, {"lost", recovery.lost_since.has_value()}});
            return take(on_socket_back(recovery, in.role, answered));
        }
        return end();
    }

    void on_state(PeerState ps) {
        if (ps.generation != generation) return;
        const auto now = Clock::now();
        const auto step = on_link_state(link, ps.state, ps.from_media, previous != nullptr);
        if (!step.counts) return;
        if (step.lost) report_path_now();
        if (step.rearm) liveness.rearm(now);
        if (step.path != PathFrom::None) {
            report_path_now();  // another connection's, not yet told
            path_due = PathDue{now, step.path == PathFrom::Previous};
        }
        if (step.tell) in.emit(*step.tell);
        const bool lost = ps.state == PcState::Disconnected || ps.state == PcState::Failed;
        if (auto recovered = on_peer_state(recovery, ps.state, lost ? ps.since.value_or(now) : now))
            in.diag("recovered", *recovered);
    }

    // The path report waits for the first round trip, which RTCP measures a
    // moment after the connection, for at most `path_wait`.
    void report_path_if_due(Instant now, bool wait = true) {
        if (!path_due) return;
        Peer* carrying = path_due->previous && previous ? previous.get() : peer.get();
        if (!carrying) return;
        auto path = chosen_path(carrying->stats(), relay_protocol);
        const bool measured = path.contains("rtt_ms") && !path["rtt_ms"].is_null();
        if (wait && !measured && now - path_due->since < path_wait) return;
        in.diag("path", std::move(path));
        path_due.reset();
    }
    // Before the connection it describes is lost or replaced: every
    // connection gets its report, with the round trip when it was measured.
    void report_path_now() { report_path_if_due(Clock::now(), false); }

    // The stack says nothing when a working path goes dead, so the packet
    // count speaks for it, through the same road as the stack's own states.
    void look_at_media() {
        if (previous && link.peer_connected && peer_packets->load() > 0) drop_previous();
        auto seen = liveness.observe(shared->stats->received.load(), Clock::now());
        if (!seen) return;
        if (*seen == PcState::Disconnected && link.up) report_state(PcState::Disconnected, liveness.last_moved);
        if (*seen == PcState::Connected && !link.up && (remote_set || previous)) report_state(PcState::Connected);
    }

    void report_state(PcState state, std::optional<Instant> since = std::nullopt) {
        in.diag("pc_state", std::string(state_name(state)));
        states_tx->send(PeerState{generation, state, true, since});
    }

    Outcome take(RecoveryStep step) {
        switch (step) {
            case RecoveryStep::None: break;
            case RecoveryStep::ResendOffer: resend_offer(); break;
            case RecoveryStep::RestartIce: restart_ice(); break;
            case RecoveryStep::GiveUp:
                in.diag("gave_up", {{"restarts", recovery.restarts}});
                end_reason = "connection lost";
                return end();
        }
        return go();
    }

    void resend_offer() {
        auto sdp = peer->local_description();
        if (!sdp) return;
        in.diag("offer_resent", {{"attempt", recovery.offer_resends}});
        recovery.offer_sent_at = Clock::now();
        in.signal("offer", {{"type", "offer"}, {"sdp", *sdp}});
    }

    // The stack's own ICE restart keeps the old credentials and cannot follow
    // an address change, so a restart is a fresh peer connection, which the
    // peer knows by the new session id of its offer. Devices, encoder,
    // playout queue and counters carry on.
    void restart_ice() {
        const Instant fallback = begin_restart(recovery, Clock::now());
        auto error = [&](const std::string& text) {
            in.diag("ice_restart_error", {{"error", text}});
            recovery.last_restart = fallback;
        };
        auto fresh = make_peer();
        if (!fresh) return error(fresh.error());
        auto offer = (*fresh)->create_offer();
        if (!offer) return error(offer.error());
        std::swap(peer, *fresh);
        auto refused = set_local(SdpType::Offer, *offer);
        std::swap(peer, *fresh);
        if (refused) return error(*refused);
        switch_to(std::move(*fresh));
        offer_pending = true;
        in.diag("ice_restart", {{"attempt", recovery.restarts}});
        in.signal("offer", {{"type", "offer"}, {"sdp", *offer}});
    }

    Outcome open_devices() {
        audio.open = in.open_audio;
        auto first = audio.open_for(shared);
        if (!first) {
            in.diag("audio_error", {{"error", first.error()}, {"fallback", false}});
            first = audio.open_for(shared);
            if (!first) {
                in.diag("audio_error", {{"error", first.error()}, {"fallback", true}});
                return failed("audio: " + first.error());
            }
        }
        audio.streams = std::move(*first);
        auto description = audio.streams->describe();
        in.diag("audio_open", description ? *description : nlohmann::json());
        return go();
    }

    PeerCallbacks peer_callbacks(unsigned gen, std::shared_ptr<std::atomic<std::uint64_t>> packets) {
        PeerCallbacks cb;
        cb.on_candidate = [local_types = local_types, ice = local_ice, signal = in.signal,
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
        // Connected and Unstable come from the session, which knows whether
        // this peer connection carries the call (Link).
        cb.on_pc_state = [diag = in.diag, emit = in.emit, states = *states_tx, gen](PcState state) {
            diag("pc_state", std::string(state_name(state)));
            states.send(PeerState{gen, state});
            if (state == PcState::Closed) emit(CallEvent{CallEvent::Ended{"closed"}});
        };
        cb.on_remote_track = [shared = shared, diag = in.diag, packets = std::move(packets)](const std::string& codec,
                                                                                            int channels) {
            auto track = std::make_shared<RemoteTrack>(shared, diag, codec, channels);
            return [track, packets](std::uint16_t seq, std::span<const std::uint8_t> payload) {
                packets->fetch_add(1);
                track->on_packet(seq, payload);
            };
        };
        return cb;
    }

    boost::asio::awaitable<SessionOutcome> run() {
        // The engine starts once the call is answered, on either side.
        on_answered(recovery, Clock::now());
        auto [state, mic_rx] = make_shared_state();
        shared = std::move(state);
        if (auto o = open_devices(); o.kind == Outcome::Fail) co_return o.text;

        auto [states, states_rx] = make_channel<PeerState>();
        states_tx = std::move(states);
        relay_protocol = stack_servers(in.ice_servers).relay_protocol;
        auto made = make_peer();
        if (!made) co_return made.error();
        switch_to(std::move(*made));

        if (auto error = start_encoder({std::move(mic_rx), TrackSwitch::through(track), shared->stats, in.diag}))
            co_return error;

        if (in.role == Role::Caller) {
            auto offer = peer->create_offer();
            if (!offer) co_return offer.error();
            if (auto refused = set_local(SdpType::Offer, *offer)) co_return refused;
            offer_pending = true;
            in.signal("offer", {{"type", "offer"}, {"sdp", *offer}});
            recovery.offer_sent_at = Clock::now();
        }

        auto executor = co_await boost::asio::this_coro::executor;
        Inbox inbox(std::move(in.commands), std::move(states_rx), net::Strand(executor), in.io);
        auto next_tick = Clock::now();
        auto next_look = Clock::now() + liveness_look;
        // Commands and states take turns when both wait, so neither starves.
        bool states_first = false;
        for (;;) {
            if (Clock::now() >= next_tick) {
                watch.tick(in.diag, shared, audio, remote_types);
                report_path_if_due(Clock::now());
                const auto step = on_tick(recovery, in.role, answered, Clock::now());
                next_tick = Clock::now() + std::chrono::seconds(1);
                if (take(step).kind == Outcome::End) break;
            }
            if (Clock::now() >= next_look) {
                look_at_media();
                next_look = Clock::now() + liveness_look;
            }
            Outcome outcome;
            bool closed = false;
            std::optional<PeerState> pc;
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
                co_await inbox.wake.wait_until(std::min(next_tick, next_look));
                continue;
            }
            if (outcome.kind == Outcome::Fail) co_return outcome.text;
            if (outcome.kind == Outcome::End) break;
        }

        in.diag("stats", watch.report(*shared, remote_types, true));
        if (previous) previous->close(false);
        peer->close();
        audio.release();
        co_return end_reason;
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
