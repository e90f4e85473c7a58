/*
 * Reads and writes ICE candidates in their JSON form and matches them to the sections of a session
 * description. media_ice turns a description into one entry per media section; candidate_json
 * stamps a local candidate with such an entry, and candidate_mline checks a candidate from
 * read_candidate against the remote entries. Nothing here keeps state, and unusable input comes
 * back as an error text.
 */
#include "call/engine/candidates.hpp"

#include <sstream>

namespace tarnwick::call::engine {

// Takes the word after the first "typ", so "... typ host" gives "host"; a line that ends at "typ"
// gives "?".
std::string candidate_type(std::string_view line) {
    std::istringstream words{std::string(line)};
    std::string word;
    while (words >> word) {
        if (word == "typ") {
            if (words >> word) return word;
            return "?";
        }
    }
    return "?";
}

std::vector<MediaIce> media_ice(std::string_view sdp) {
    std::vector<MediaIce> out;
    std::string session_ufrag;
    std::size_t pos = 0;
    while (pos < sdp.size()) {
        auto end = sdp.find('\n', pos);
        // The last line may lack its newline; it then runs to the end of the text.
        if (end == std::string_view::npos) end = sdp.size();
        std::string_view line = sdp.substr(pos, end - pos);
        if (line.ends_with('\r')) line.remove_suffix(1);
        pos = end + 1;
        if (line.starts_with("m=")) {
            out.push_back({"", ""});
        } else if (line.starts_with("a=ice-ufrag:")) {
            // 12 is the length of "a=ice-ufrag:". Before the first m= line the value belongs to
            // the session, after it to the latest section.
            const std::string value(line.substr(12));
            if (out.empty()) {
                session_ufrag = value;
            } else {
                out.back().ufrag = value;
            }
        } else if (line.starts_with("a=mid:") && !out.empty()) {
            out.back().mid = std::string(line.substr(6));
        }
    }
    // Filled in last, once each section has had the chance to name its own ufrag.
    for (auto& m : out) {
        if (m.ufrag.empty()) m.ufrag = session_ufrag;
    }
    return out;
}

std::string sdp_session_id(std::string_view sdp) {
    std::size_t pos = 0;
    while (pos < sdp.size()) {
        auto end = sdp.find('\n', pos);
        if (end == std::string_view::npos) end = sdp.size();
        std::string_view line = sdp.substr(pos, end - pos);
        pos = end + 1;
        if (!line.starts_with("o=")) continue;
        std::istringstream words{std::string(line.substr(2))};
        // The id is the second word: "o=- 4611 2" gives "4611".
        std::string user, id;
        words >> user >> id;
        return id;
    }
    return "";
}

Result<CandidateInit> read_candidate(const nlohmann::json& value) {
    if (!value.is_object()) return fail("not an object");
    CandidateInit init;
    auto c = value.find("candidate");
    if (c == value.end() || !c->is_string()) return fail("missing field `candidate`");
    init.candidate = c->get<std::string>();
    // The optional fields may be absent or null, which means the same; a value of the wrong type
    // rejects the whole candidate.
    if (auto m = value.find("sdpMid"); m != value.end() && !m->is_null()) {
        if (!m->is_string()) return fail("`sdpMid` is not a text");
        init.sdp_mid = m->get<std::string>();
    }
    if (auto i = value.find("sdpMLineIndex"); i != value.end() && !i->is_null()) {
        if (!i->is_number_integer() || i->get<std::int64_t>() < 0 || i->get<std::int64_t>() > 65535) {
            return fail("`sdpMLineIndex` is not a u16");
        }
        init.sdp_mline_index = i->get<unsigned>();
    }
    if (auto u = value.find("usernameFragment"); u != value.end() && !u->is_null()) {
        if (!u->is_string()) return fail("`usernameFragment` is not a text");
        init.username_fragment = u->get<std::string>();
    }
    return init;
}

nlohmann::json candidate_json(const std::string& candidate, const MediaIce& media, unsigned mline) {
    return {{"candidate", candidate},
            {"sdpMid", media.mid},
            {"sdpMLineIndex", mline},
            {"usernameFragment", media.ufrag}};
}

Result<unsigned> candidate_mline(const CandidateInit& init, const std::vector<MediaIce>& remote) {
    if (init.candidate.empty()) return fail("end of candidates");
    // An index wins over a mid. With the mid alone, "1" against sections "0" and "1" gives 1;
    // should two sections share a mid, the later one is taken.
    std::optional<unsigned> mline = init.sdp_mline_index;
    if (!mline && init.sdp_mid) {
        for (unsigned i = 0; i < remote.size(); ++i) {
            if (remote[i].mid == *init.sdp_mid) mline = i;
        }
    }
    if (!mline) return fail("neither sdpMid nor sdpMLineIndex names a media section");
    if (*mline >= remote.size()) return fail("no media section " + std::to_string(*mline));
    // A candidate of an earlier ICE generation would pair with credentials
    // that no longer hold.
    if (init.username_fragment && !init.username_fragment->empty() &&
        *init.username_fragment != remote[*mline].ufrag) {
        return fail("ufrag " + *init.username_fragment + " is not the peer's current one");
    }
    return *mline;
}

}  // namespace tarnwick::call::engine
