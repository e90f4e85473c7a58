// ICE candidates on the wire: the W3C RTCIceCandidateInit form ("candidate",
// "sdpMid", "sdpMLineIndex", "usernameFragment"), the type word of a
// candidate line, and the media ids and ufrags of a session description
// that a trickled candidate is matched against.
#pragma once
#include "base/result.hpp"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::call::engine {

// The word after "typ" in a candidate line; "?" when there is none.
std::string candidate_type(std::string_view line);

// One media section's identity: its mid and the ICE ufrag in force for it.
struct MediaIce {
    std::string mid;
    std::string ufrag;
};

// One entry per m= line, in order; a section without its own ufrag uses the
// session-level one.
std::vector<MediaIce> media_ice(std::string_view sdp);

// The session id of a description's origin line ("o="); empty without one.
std::string sdp_session_id(std::string_view sdp);

struct CandidateInit {
    std::string candidate;
    std::optional<std::string> sdp_mid;
    std::optional<unsigned> sdp_mline_index;
    std::optional<std::string> username_fragment;
};

// Reads an RTCIceCandidateInit; the reader's complaint when it is not one.
Result<CandidateInit> read_candidate(const nlohmann::json& value);

nlohmann::json candidate_json(const std::string& candidate, const MediaIce& media, unsigned mline);

// Which m= line a remote candidate belongs to, given the remote description's
// sections; an error text when it names none, or carries the ufrag of an
// earlier ICE generation.
Result<unsigned> candidate_mline(const CandidateInit& init, const std::vector<MediaIce>& remote);

// The local description's sections, shared with the stack's candidate
// callback, which stamps each trickled candidate with them.
struct LocalIce {
    std::mutex mutex;
    std::vector<MediaIce> media;
};

}  // namespace tarnwick::call::engine
