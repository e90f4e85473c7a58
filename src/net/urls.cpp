/*
 * Builds request URLs and decides whether two URLs share an origin. endpoint and with_query append
 * encoded text to what they are given, while same_origin reduces both sides to scheme, host and
 * port through origin_of and compares those. A URL that origin_of does not accept matches nothing,
 * not even itself.
 */
#include "net/urls.hpp"

#include "net/http.hpp"

#include <optional>

namespace tarnwick::net {

std::string endpoint(std::string_view base, std::initializer_list<Segment> segments) {
    std::string url(base);
    for (const Segment& s : segments) {
        url += '/';
        url += http::encode_path_segment(s.text);
    }
    return url;
}

namespace {

struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<Origin> origin_of(std::string_view url) {
    auto colon = url.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    Origin o;
    o.scheme = lower(url.substr(0, colon));
    if (o.scheme != "http" && o.scheme != "https") return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    // The authority ends at the first of these characters, or at the end of the URL when none
    // occurs, so a later '@' or ':' in a path or query is not looked at.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // User information would let "base@elsewhere" pass for the base.
    if (rest.find('@') != std::string_view::npos || rest.find('\\') != std::string_view::npos) return std::nullopt;
    std::string_view host = rest, port;
    // A bracketed IPv6 host has colons of its own, so the port is looked for only after the
    // bracket, which stays in the host.
    if (!rest.empty() && rest.front() == '[') {
        auto close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = rest.substr(0, close + 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') return std::nullopt;
            port = rest.substr(close + 2);
        }
    } else if (auto c = rest.rfind(':'); c != std::string_view::npos) {
        host = rest.substr(0, c);
        port = rest.substr(c + 1);
    }
    if (host.empty()) return std::nullopt;
    o.host = lower(host);
    // A missing or empty port becomes the default, so https with no port equals https with ":443";
    // other ports compare as text.
    o.port = port.empty() ? (o.scheme == "https" ? "443" : "80") : std::string(port);
    return o;
}

}  // namespace

bool same_origin(std::string_view url, std::string_view base) {
    auto a = origin_of(url), b = origin_of(base);
    return a && b && *a == *b;
}

std::string with_query(std::string url, const Query& query) {
    if (query.empty()) return url;
    url += '?';
    url += http::encode_form(query);
    return url;
}

}  // namespace tarnwick::net
