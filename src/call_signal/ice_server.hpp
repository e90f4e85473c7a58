// call::IceServer: one STUN or TURN server as the service lists it. The
// network client and the application only carry and copy the list.
#pragma once
#include "protocol/reader.hpp"

#include <string>
#include <vector>

namespace tarnwick::call {

struct IceServer {
    std::vector<std::string> urls;
    std::string username;    // empty when absent
    std::string credential;  // empty when absent
    bool operator==(const IceServer&) const = default;
};

const protocol::RecordSpec<IceServer>& record_spec(protocol::Tag<IceServer>);

}  // namespace tarnwick::call
