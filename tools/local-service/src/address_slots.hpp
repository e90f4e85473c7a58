// Counts the open connections of each client address, so that one address
// cannot take every connection the process may hold.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace local_service {

struct AddressSlots {
    size_t limit = 0;
    std::map<std::string, size_t> open;
};

// A slot for a new connection from `address`, to be held for as long as the
// connection lives; none when the address holds `limit` already.
std::shared_ptr<void> take_slot(const std::shared_ptr<AddressSlots>& slots, const std::string& address);

}  // namespace local_service
