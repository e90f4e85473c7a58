// Where a picture address from the service is fetched from. Pure.
#pragma once
#include <string>
#include <string_view>

namespace tarnwick::protocol {

// An address starting with "http://" or "https://" (small letters) is used as
// it is; one starting with "/" is appended to `base`; anything else is
// appended to `base` after a "/". `base` is the service's base URL without a
// trailing "/".
std::string picture_address(std::string_view base, std::string_view url);

}  // namespace tarnwick::protocol
