/*
 * Counts each address's connections in a shared map: take_slot raises the count and returns a
 * handle whose destruction lowers it, so a slot is given back just by dropping the handle.
 */
#include "address_slots.hpp"

namespace local_service {
namespace {

struct Slot {
    Slot(std::shared_ptr<AddressSlots> s, std::string a) : slots(std::move(s)), address(std::move(a)) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    std::shared_ptr<AddressSlots> slots;
    std::string address;
    ~Slot() {
        auto it = slots->open.find(address);
        if (it != slots->open.end() && --it->second == 0) slots->open.erase(it);
    }
};

}  // namespace

std::shared_ptr<void> take_slot(const std::shared_ptr<AddressSlots>& slots, const std::string& address) {
    size_t& held = slots->open[address];
    if (held >= slots->limit) {
        // With a limit of zero the lookup above has just created this entry; it is erased so
        // refused addresses leave nothing behind.
        if (held == 0) slots->open.erase(address);
        return nullptr;
    }
    ++held;
    return std::make_shared<Slot>(slots, address);
}

}  // namespace local_service
