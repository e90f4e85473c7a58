#include "net/urls.hpp"

#include "net/http.hpp"

namespace tarnwick::net {

std::string endpoint(std::string_view base, std::initializer_list<Segment> segments) {
    std::string url(base);
    for (const Segment& s : segments) {
        url += '/';
        url += http::encode_path_segment(s.text);
    }
    return url;
}

std::string with_query(std::string url, const Query& query) {
    if (query.empty()) return url;
    url += '?';
    url += http::encode_form(query);
    return url;
}

}  // namespace tarnwick::net
