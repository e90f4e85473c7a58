// Picture address resolution; see picture_address.hpp.
#include "protocol/picture_address.hpp"

namespace tarnwick::protocol {

std::string picture_address(std::string_view base, std::string_view url) {
    if (url.starts_with("http://") || url.starts_with("https://")) return std::string(url);
    std::string full(base);
    // "a.png" gets the joining slash and "/a.png" does not get a second one; an empty url yields
    // base plus "/".
    if (!url.starts_with('/')) full += '/';
    full += url;
    return full;
}

}  // namespace tarnwick::protocol
