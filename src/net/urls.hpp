// Request URLs under a base: the base as given, then each path segment
// percent-encoded, so an id or text can never change which path is asked
// for; query values form-encoded.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::net {

// One piece of a path: a fixed word, an id or a text.
struct Segment {
    std::string text;
    Segment(const char* s) : text(s) {}               // NOLINT: fixed words read as written
    Segment(std::string s) : text(std::move(s)) {}    // NOLINT
    Segment(std::string_view s) : text(s) {}          // NOLINT
    Segment(std::int32_t id) : text(std::to_string(id)) {}  // NOLINT
};

// base + "/" + the encoded segments joined by "/".
std::string endpoint(std::string_view base, std::initializer_list<Segment> segments);

using Query = std::vector<std::pair<std::string, std::string>>;
// url + "?" + key=value pairs, form-encoded, in the order given.
std::string with_query(std::string url, const Query& query);

// Whether `url` lies at the origin of `base`: the same scheme, host and
// port (the scheme's default port when none is written), compared without
// regard to case. The bearer token goes nowhere else.
bool same_origin(std::string_view url, std::string_view base);

}  // namespace tarnwick::net
