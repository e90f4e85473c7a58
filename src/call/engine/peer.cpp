/*
 * Builds and runs a GStreamer pipeline for one call. Encoded frames enter through the outlet, pass
 * an appsrc, the RTP payloader and a caps filter, and leave by webrtcbin; an incoming pad gets its
 * own appsink, which hands RTP payloads to the function on_remote_track returned. Descriptions and
 * statistics are asked for with a promise and block the caller until it is settled, while state
 * changes and candidates come back as signals on the stack's threads. The closed flag silences
 * those signals during teardown. Once close has dropped the implementation, the peer's methods
 * give an error or an empty value and no longer reach the stack.
 */
#include "call/engine/peer.hpp"

#include "call/engine/stack_servers.hpp"
#include "base/lazy/lazy.hpp"
#include "base/log.hpp"

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

namespace tarnwick::call::engine {

namespace {

auto logger() { return log::get("call::engine"); }

// Opens GStreamer on the first call and starts it; why not, when it is missing.
std::optional<std::string> init_gstreamer() {
    // Must succeed before any other GStreamer call, since the library's functions are not there
    // until it is opened. A failure is returned before the once_flag is touched, so a later call
    // can still initialise.
    if (auto error = lazy::open(lazy::Library::gstreamer)) return error;
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
    return std::nullopt;
}

// Where the encoder's frames go. Shared with the encoder thread, which may
// outlive the peer; closing the peer empties it.
struct Outlet {
    // Guards appsrc, so that clear cannot drop the reference while write is pushing into it.
    std::mutex mutex;
    GstElement* appsrc = nullptr;  // owned reference
    // Atomic because the stack's thread sets it in on_pc_state without the mutex while the encoder
    // reads it through TrackSink.
    std::atomic<bool> connected{false};

    // Copies the payload, so the caller may reuse its memory at once. The push takes over the
    // buffer whether it succeeds or not, which is why no path here releases it.
    std::optional<std::string> write(std::span<const std::uint8_t> payload, std::chrono::nanoseconds duration) {
        std::lock_guard lock(mutex);
        if (!appsrc) return "track closed";
        GstBuffer* buffer = gst_buffer_new_memdup(payload.data(), payload.size());
        // Both sides count nanoseconds, so a 20 ms frame is stored as 20000000 without conversion.
        GST_BUFFER_DURATION(buffer) = GstClockTime(duration.count());
        const GstFlowReturn flow = gst_app_src_push_buffer(GST_APP_SRC(appsrc), buffer);
        if (flow != GST_FLOW_OK) return std::string("track write: ") + gst_flow_get_name(flow);
        return std::nullopt;
    }
    // Waits for a write under way, then makes later ones answer "track closed". A second call
    // finds null and does nothing more.
    void clear() {
        std::lock_guard lock(mutex);
        if (appsrc) gst_object_unref(appsrc);
        appsrc = nullptr;
        connected = false;
    }
};

using PacketFn = std::function<void(std::uint16_t, std::span<const std::uint8_t>)>;

// Takes the message from the GError in the reply's "error" field. The fallback is used when there
// is no reply, no such field, or a field of another type. The structure hands out a copy of the
// error, so it is freed here.
std::string error_of(const GstStructure* reply, std::string_view fallback) {
    if (reply && gst_structure_has_field(reply, "error")) {
        GError* error = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        if (error) {
            std::string text = error->message;
            g_error_free(error);
            return text;
        }
    }
    return std::string(fallback);
}

// Waits for the stack's answer to one promise-based request.
struct Reply {
    // The reply structure lives only as long as this reference, so whatever wait returned must be
    // read or copied before the Reply goes out of scope.
    GstPromise* promise = gst_promise_new();
    ~Reply() { gst_promise_unref(promise); }
    // The reply structure (owned by the promise), or nothing when the stack
    // gave none.
    const GstStructure* wait(GstPromiseResult* result = nullptr) {
        // Blocks until the promise is replied to, interrupted or expired; the last two give null.
        // A reply may also carry no structure, so null alone does not tell a caller that the
        // request failed.
        const auto r = gst_promise_wait(promise);
        if (result) *result = r;
        if (r != GST_PROMISE_RESULT_REPLIED) return nullptr;
        return gst_promise_get_reply(promise);
    }
};

// Keeps numbers and booleans as JSON numbers and booleans, because chosen_path tests for those
// types and ignores a value of another kind.
nlohmann::json value_json(const GValue* value) {
    if (G_VALUE_HOLDS_STRING(value)) {
        const char* s = g_value_get_string(value);
        // A null string becomes JSON null; building a JSON string from a null pointer would be
        // undefined.
        return s ? nlohmann::json(s) : nlohmann::json();
    }
    if (G_VALUE_HOLDS_BOOLEAN(value)) return bool(g_value_get_boolean(value));
    if (G_VALUE_HOLDS_INT(value)) return g_value_get_int(value);
    if (G_VALUE_HOLDS_UINT(value)) return g_value_get_uint(value);
    if (G_VALUE_HOLDS_INT64(value)) return g_value_get_int64(value);
    if (G_VALUE_HOLDS_UINT64(value)) return g_value_get_uint64(value);
    if (G_VALUE_HOLDS_DOUBLE(value)) return g_value_get_double(value);
    if (G_VALUE_HOLDS_ENUM(value)) {
        GEnumClass* klass = G_ENUM_CLASS(g_type_class_ref(G_VALUE_TYPE(value)));
        GEnumValue* v = g_enum_get_value(klass, g_value_get_enum(value));
        // Enums are written by their short name, so a statistics entry's type reads "transport" or
        // "candidate-pair", the words chosen_path compares with. A value the enum does not know
        // stays a number. The name is copied before the class is released.
        nlohmann::json out = v ? nlohmann::json(v->value_nick) : nlohmann::json(g_value_get_enum(value));
        g_type_class_unref(klass);
        return out;
    }
    // Types not handled above become GStreamer's text form, or null when they have none.
    gchar* text = gst_value_serialize(value);
    nlohmann::json out = text ? nlohmann::json(text) : nlohmann::json();
    g_free(text);
    return out;
}

// Nested structures become nested objects by recursion, which gives the statistics their shape of
// id to entry. Field order is not kept, as the JSON object sorts its keys.
nlohmann::json structure_json(const GstStructure* s) {
    nlohmann::json out = nlohmann::json::object();
    // The callback is a plain C function pointer and cannot capture, so the output object travels
    // through the user data argument.
    gst_structure_foreach(
        s,
        [](GQuark field, const GValue* value, gpointer data) -> gboolean {
            auto& obj = *static_cast<nlohmann::json*>(data);
            // GST_TYPE_STRUCTURE reads a variable of the library, which is opened
            // on first use and so is reached through functions only.
            if (G_VALUE_HOLDS(value, gst_structure_get_type())) {
                obj[g_quark_to_string(field)] = structure_json(gst_value_get_structure(value));
            } else {
                obj[g_quark_to_string(field)] = value_json(value);
            }
            // FALSE would end the walk here and lose the remaining fields.
            return TRUE;
        },
        &out);
    return out;
}

// Has no default case, so a compiler can warn when the enum gains a value; at run time an unknown
// value falls through to Unspecified.
PcState pc_state_of(GstWebRTCPeerConnectionState s) {
    switch (s) {
        case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return PcState::New;
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return PcState::Connecting;
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return PcState::Connected;
        case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return PcState::Disconnected;
        case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return PcState::Failed;
        case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return PcState::Closed;
    }
    return PcState::Unspecified;
}

// Returns string literals, so the view passed to on_ice_state stays valid after the callback.
const char* ice_state_name(GstWebRTCICEConnectionState s) {
    switch (s) {
        case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: return "new";
        case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: return "checking";
        case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: return "connected";
        case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: return "completed";
        case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: return "failed";
        case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: return "disconnected";
        case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: return "closed";
    }
    return "unspecified";
}

// Gives null when the plugin with this factory is not installed. A null name lets GStreamer pick a
// unique one. The new element has a floating reference, which the bin takes over when it is added.
GstElement* make(const char* factory, const char* name) {
    return gst_element_factory_make(factory, name);
}

}  // namespace

std::string_view state_name(PcState state) {
    switch (state) {
        case PcState::New: return "new";
        case PcState::Connecting: return "connecting";
        case PcState::Connected: return "connected";
        case PcState::Disconnected: return "disconnected";
        case PcState::Failed: return "failed";
        case PcState::Closed: return "closed";
        case PcState::Unspecified: break;
    }
    return "unspecified";
}

// The signal handlers hold this object's bare address, so it must stay in place until the
// destructor has disconnected them.
struct Peer::Impl {
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;  // owned by the pipeline
    PeerCallbacks callbacks;
    std::shared_ptr<Outlet> outlet = std::make_shared<Outlet>();
    // Set by Peer::close before teardown starts, and read on the stack's threads so that late
    // signals do not reach the callbacks.
    std::atomic<bool> closed{false};

    static void on_ice_candidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Empty candidates are skipped here because on_gathering announces the end of gathering
        // with nullopt.
        if (self->closed || !candidate || !*candidate) return;
        self->callbacks.on_candidate(LocalCandidate{mline, candidate});
    }
    static void on_gathering(GObject* webrtc, GParamSpec*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // The notify signal carries no value, so the handler reads the property itself; the other
        // two state handlers do the same.
        GstWebRTCICEGatheringState state{};
        g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
        if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE && !self->closed) self->callbacks.on_candidate(std::nullopt);
    }
    static void on_ice_state(GObject* webrtc, GParamSpec*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GstWebRTCICEConnectionState state{};
        g_object_get(webrtc, "ice-connection-state", &state, nullptr);
        if (!self->closed) self->callbacks.on_ice_state(ice_state_name(state));
    }
    static void on_pc_state(GObject* webrtc, GParamSpec*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GstWebRTCPeerConnectionState raw{};
        g_object_get(webrtc, "connection-state", &raw, nullptr);
        const PcState state = pc_state_of(raw);
        // Updated before the callback, so a track asked from inside it already sees the new state.
        // Any state but Connected, Disconnected included, makes the encoder drop its frames again.
        self->outlet->connected = state == PcState::Connected;
        if (!self->closed) self->callbacks.on_pc_state(state);
    }
    static void on_pad_added(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Only source pads carry the peer's media; a sink pad belongs to the sending side.
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC || self->closed) return;
        self->attach_remote(pad);
    }

    void attach_remote(GstPad* pad) {
        // These values stand when the caps lack the encoding fields.
        std::string codec = "audio/opus";
        int channels = 1;
        // A pad has no current caps before negotiation, so the caps it could carry are asked for
        // instead. Both calls return a reference that is released below.
        GstCaps* caps = gst_pad_get_current_caps(pad);
        if (!caps) caps = gst_pad_query_caps(pad, nullptr);
        if (caps && gst_caps_get_size(caps) > 0) {
            const GstStructure* s = gst_caps_get_structure(caps, 0);
            if (const char* name = gst_structure_get_string(s, "encoding-name")) {
                std::string lower(name);
                // SDP encoding names are often in capitals: "OPUS" with media "audio" gives
                // "audio/opus". The unsigned char parameter matters, since tolower is undefined
                // for negative values.
                std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
                const char* media = gst_structure_get_string(s, "media");
                codec = std::string(media ? media : "audio") + "/" + lower;
            }
            if (const char* params = gst_structure_get_string(s, "encoding-params")) channels = std::atoi(params);
        }
        if (caps) gst_caps_unref(caps);

        // Asked for before the sink exists, so the receiver is ready when the first packet comes.
        auto fn = callbacks.on_remote_track(codec, channels);
        GstElement* sink = make("appsink", nullptr);
        // Packets are handed over as they arrive, not at their clock time, and the sink does not
        // hold up the running pipeline to wait for a first buffer. When 50 are queued, one second
        // at 20 ms each, the oldest is dropped and the streaming thread is not blocked.
        g_object_set(sink, "sync", FALSE, "async", FALSE, "max-buffers", 50u, "drop", TRUE, nullptr);
        GstAppSinkCallbacks cbs{};
        cbs.new_sample = [](GstAppSink* appsink, gpointer data) -> GstFlowReturn {
            GstSample* sample = gst_app_sink_pull_sample(appsink);
            // No sample means the stream has ended or the sink is stopping.
            if (!sample) return GST_FLOW_EOS;
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
            // A buffer that does not map as RTP is skipped, and the flow still returns OK so the
            // track goes on.
            if (buffer && gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) {
                // Points into the mapped buffer and is valid only until the unmap below, so the
                // receiver must not keep the span.
                const auto* payload = static_cast<const std::uint8_t*>(gst_rtp_buffer_get_payload(&rtp));
                const auto size = gst_rtp_buffer_get_payload_len(&rtp);
                (*static_cast<PacketFn*>(data))(gst_rtp_buffer_get_seq(&rtp), std::span(payload, size));
                gst_rtp_buffer_unmap(&rtp);
            }
            gst_sample_unref(sample);
            return GST_FLOW_OK;
        };
        // The function moves to the heap, owned by the sink, and the last argument deletes it when
        // the sink lets go of its callbacks.
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &cbs, new PacketFn(std::move(fn)),
                                   [](gpointer data) { delete static_cast<PacketFn*>(data); });
        gst_bin_add(GST_BIN(pipeline), sink);
        // An element added to a running pipeline starts stopped. It is brought up to the
        // pipeline's state before linking, so it can accept the first packet.
        gst_element_sync_state_with_parent(sink);
        GstPad* sinkpad = gst_element_get_static_pad(sink, "sink");
        if (gst_pad_link(pad, sinkpad) != GST_PAD_LINK_OK) logger()->warn("call: remote track could not be linked");
        gst_object_unref(sinkpad);
    }

    ~Impl() {
        if (!pipeline) return;
        // Matches handlers by the same pointer create connected them with. It comes first, so that
        // no new signal is sent to an object being destroyed.
        g_signal_handlers_disconnect_by_data(webrtc, this);
        outlet->clear();
        // Elements must be in the NULL state before their last reference goes; the change also
        // stops the streaming threads that call into the sinks.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};

// On an early return the shared Impl is dropped, and its destructor takes the pipeline down.
// Callbacks may run before this returns, because the pipeline is started inside it.
Result<std::unique_ptr<Peer>> Peer::create(const std::vector<IceServer>& servers, PeerCallbacks callbacks,
                                           PeerOptions options) {
    if (auto error = init_gstreamer()) return fail(*error);
    auto impl = std::make_shared<Impl>();
    impl->callbacks = std::move(callbacks);
    impl->pipeline = gst_pipeline_new(nullptr);
    GstElement* webrtc = make("webrtcbin", nullptr);
    GstElement* src = make("appsrc", nullptr);
    GstElement* pay = make("rtpopuspay", nullptr);
    GstElement* filter = make("capsfilter", nullptr);
    if (!webrtc || !src || !pay || !filter) {
        // Elements not yet in the bin have no owner, so those that were made are released by hand.
        // After gst_bin_add_many the pipeline owns them.
        for (GstElement* e : {webrtc, src, pay, filter}) {
            if (e) gst_object_unref(e);
        }
        return fail("the WebRTC elements of GStreamer are not installed (webrtcbin, appsrc, rtpopuspay)");
    }
    impl->webrtc = webrtc;
    gst_bin_add_many(GST_BIN(impl->pipeline), webrtc, src, pay, filter, nullptr);

    g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", options.latency_ms, nullptr);
    if (options.relay_only) g_object_set(webrtc, "ice-transport-policy", GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY, nullptr);
    const auto stack = stack_servers(servers);
    if (stack.stun) g_object_set(webrtc, "stun-server", stack.stun->c_str(), nullptr);
    for (const auto& turn : stack.turn) {
        // The signal reports acceptance through this variable. A refused server is only logged,
        // without its URL, which in webrtcbin's form holds the user name and password; the others
        // are still used.
        gboolean added = FALSE;
        g_signal_emit_by_name(webrtc, "add-turn-server", turn.c_str(), &added);
        if (!added) logger()->warn("call: a TURN server was refused");
    }
    // UPnP mappings and TCP candidates only slow gathering down here.
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (ice) {
        // The property is looked up first, because reading one that the class lacks makes GLib
        // print a warning. Objects read this way come with a reference, hence the two unrefs.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent")) {
            GObject* agent = nullptr;
            g_object_get(ice, "agent", &agent, nullptr);
            if (agent) {
                g_object_set(agent, "upnp", FALSE, "ice-tcp", FALSE, nullptr);
                g_object_unref(agent);
            }
        }
        g_object_unref(ice);
    }

    GstCaps* opus = gst_caps_from_string("audio/x-opus,rate=48000,channels=1,channel-mapping-family=0");
    // Buffers are stamped with the pipeline's running time as they arrive, so Outlet::write sets
    // only a duration, and frames the encoder dropped leave a gap in time without shifting later
    // ones.
    g_object_set(src, "caps", opus, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", TRUE, nullptr);
    gst_caps_unref(opus);
    // Must equal the payload number in the filter's caps below, or the two elements cannot agree
    // on a format. The literal is unsigned because a variadic call does not convert it.
    g_object_set(pay, "pt", 111u, nullptr);
    // Tells webrtcbin the codec before any frame has flowed, so an offer can already describe the
    // track. At this clock rate a 20 ms frame moves the RTP timestamp by 960.
    GstCaps* rtp = gst_caps_from_string("application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000");
    g_object_set(filter, "caps", rtp, nullptr);
    gst_caps_unref(rtp);
    if (!gst_element_link_many(src, pay, filter, nullptr)) return fail("the audio track could not be built");
    GstPad* srcpad = gst_element_get_static_pad(filter, "src");
    // Requesting a sink pad makes webrtcbin create the transceiver for the outgoing track.
    GstPad* sinkpad = gst_element_request_pad_simple(webrtc, "sink_%u");
    const bool linked = sinkpad && gst_pad_link(srcpad, sinkpad) == GST_PAD_LINK_OK;
    gst_object_unref(srcpad);
    if (sinkpad) gst_object_unref(sinkpad);
    if (!linked) return fail("the audio track could not be added");
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    // Index 0 is the transceiver of the pad just requested, the only one so far. Sending and
    // receiving on it lets both directions share one media line.
    g_signal_emit_by_name(webrtc, "get-transceiver", 0, &transceiver);
    if (transceiver) {
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);
        gst_object_unref(transceiver);
    }
    // A reference of its own, separate from the pipeline's, which Outlet::clear releases.
    impl->outlet->appsrc = GST_ELEMENT(gst_object_ref(src));

    Impl* raw = impl.get();
    // Connected after the Impl's fields are filled and before the pipeline starts, so handlers
    // find a complete object and miss no early change.
    g_signal_connect(webrtc, "on-ice-candidate", G_CALLBACK(Impl::on_ice_candidate), raw);
    g_signal_connect(webrtc, "notify::ice-gathering-state", G_CALLBACK(Impl::on_gathering), raw);
    g_signal_connect(webrtc, "notify::ice-connection-state", G_CALLBACK(Impl::on_ice_state), raw);
    g_signal_connect(webrtc, "notify::connection-state", G_CALLBACK(Impl::on_pc_state), raw);
    g_signal_connect(webrtc, "pad-added", G_CALLBACK(Impl::on_pad_added), raw);

    // Only FAILURE is an error; a pipeline may also answer that the change is still under way.
    if (gst_element_set_state(impl->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        return fail("the peer connection could not be started");
    }
    // The constructor is private, so make_unique cannot be used.
    return std::unique_ptr<Peer>(new Peer(std::move(impl)));
}

Peer::~Peer() { close(false); }

namespace {

// The action and the reply field go together: "create-offer" answers in "offer", "create-answer"
// in "answer". The description taken from the reply is a copy, freed here once it is turned into
// text.
Result<std::string> make_description(GstElement* webrtc, const char* action, const char* field) {
    Reply reply;
    g_signal_emit_by_name(webrtc, action, nullptr, reply.promise);
    const GstStructure* s = reply.wait();
    GstWebRTCSessionDescription* desc = nullptr;
    if (s) gst_structure_get(s, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr);
    if (!desc) return fail(error_of(s, std::string(action) + " gave no description"));
    gchar* text = gst_sdp_message_as_text(desc->sdp);
    std::string sdp = text;
    g_free(text);
    gst_webrtc_session_description_free(desc);
    return sdp;
}

// Expects text that check_sdp has accepted, as the parse result is not looked at here. The
// description takes over the parsed message, so freeing it frees both, and that waits until the
// stack has answered.
std::optional<std::string> set_description(GstElement* webrtc, const char* action, SdpType type,
                                           const std::string& sdp) {
    GstSDPMessage* message = nullptr;
    gst_sdp_message_new_from_text(sdp.c_str(), &message);
    auto* desc = gst_webrtc_session_description_new(
        type == SdpType::Offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
    Reply reply;
    g_signal_emit_by_name(webrtc, action, desc, reply.promise);
    const GstStructure* s = reply.wait();
    gst_webrtc_session_description_free(desc);
    // The stack signals refusal by an "error" field; a reply without one, or without a structure,
    // counts as accepted.
    if (s && gst_structure_has_field(s, "error")) return error_of(s, "refused");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> check_sdp(const std::string& sdp) {
    // Can be called with no Peer made yet, so it opens the library itself.
    if (auto error = init_gstreamer()) return error;
    GstSDPMessage* message = nullptr;
    gst_sdp_message_new(&message);
    const GstSDPResult parsed = gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(sdp.data()),
                                                             guint(sdp.size()), message);
    // The parser accepts a good deal of incomplete text, so a version line and at least one media
    // section are required too. A text with "v=0" but no "m=" line is refused.
    const bool usable = parsed == GST_SDP_OK && gst_sdp_message_medias_len(message) > 0 &&
                        gst_sdp_message_get_version(message) != nullptr;
    gst_sdp_message_free(message);
    if (!usable) return "the session description could not be read";
    return std::nullopt;
}

// Only produces the text; candidate gathering starts once it is applied with set_local.
Result<std::string> Peer::create_offer() {
    if (!impl_) return fail("closed");
    return make_description(impl_->webrtc, "create-offer", "offer");
}
// Needs the peer's offer to have been applied with set_remote first.
Result<std::string> Peer::create_answer() {
    if (!impl_) return fail("closed");
    return make_description(impl_->webrtc, "create-answer", "answer");
}

std::optional<std::string> Peer::set_local(SdpType type, const std::string& sdp) {
    if (!impl_) return "closed";
    // Unreadable text is turned away before the stack is asked, so its state does not change.
    if (auto bad = check_sdp(sdp)) return bad;
    return set_description(impl_->webrtc, "set-local-description", type, sdp);
}

std::optional<std::string> Peer::set_remote(SdpType type, const std::string& sdp) {
    if (!impl_) return "closed";
    if (auto bad = check_sdp(sdp)) return bad;
    return set_description(impl_->webrtc, "set-remote-description", type, sdp);
}

// This signal has no promise, so a candidate the stack rejects is not reported to the caller. The
// index counts media lines from 0.
void Peer::add_ice(unsigned mline, const std::string& candidate) {
    if (!impl_) return;
    g_signal_emit_by_name(impl_->webrtc, "add-ice-candidate", mline, candidate.c_str());
}

std::optional<std::string> Peer::local_description() {
    if (!impl_) return std::nullopt;
    // During a renegotiation both can exist; the pending one is the newer.
    for (const char* property : {"pending-local-description", "current-local-description"}) {
        GstWebRTCSessionDescription* desc = nullptr;
        g_object_get(impl_->webrtc, property, &desc, nullptr);
        if (!desc) continue;
        gchar* text = gst_sdp_message_as_text(desc->sdp);
        std::string sdp = text;
        g_free(text);
        gst_webrtc_session_description_free(desc);
        return sdp;
    }
    return std::nullopt;
}

nlohmann::json Peer::stats() {
    if (!impl_) return nlohmann::json::object();
    Reply reply;
    // The null argument stands for a pad: without one the report covers the whole connection.
    g_signal_emit_by_name(impl_->webrtc, "get-stats", nullptr, reply.promise);
    const GstStructure* s = reply.wait();
    if (!s) return nlohmann::json::object();
    return structure_json(s);
}

// The functions share the outlet, not the Peer, so the encoder may keep them after the peer is
// gone: connected then gives false and write gives "track closed". A closed peer hands out a fresh
// empty outlet that behaves the same.
TrackSink Peer::track() {
    auto outlet = impl_ ? impl_->outlet : std::make_shared<Outlet>();
    return TrackSink{
        [outlet] { return outlet->connected.load(); },
        [outlet](std::span<const std::uint8_t> payload, std::chrono::nanoseconds duration) {
            return outlet->write(payload, duration);
        },
    };
}

void Peer::close(bool report) {
    // The exchange lets one caller through and silences the signal handlers before teardown. Call
    // this from outside the stack's threads, since stopping the pipeline waits for its streaming
    // threads.
    if (!impl_ || impl_->closed.exchange(true)) return;
    // Copied first, because the callbacks are destroyed with the Impl on the next line.
    auto on_state = impl_->callbacks.on_pc_state;
    impl_.reset();
    // The pipeline is gone, so the stack reports nothing more; the closed
    // state is reported here as it would be.
    if (report && on_state) on_state(PcState::Closed);
}

}  // namespace tarnwick::call::engine
