#include "call/call_handle.hpp"

#include <utility>

namespace tarnwick::call {

CallHandle::CallHandle(Receiver<CallEvent> events, std::function<void()> hang_up)
    : events_(std::move(events)), hang_up_(std::move(hang_up)) {}

CallHandle::CallHandle(CallHandle&& other) noexcept
    : events_(std::move(other.events_)), hang_up_(std::exchange(other.hang_up_, nullptr)) {}

CallHandle& CallHandle::operator=(CallHandle&& other) noexcept {
    if (this != &other) {
        release();
        events_ = std::move(other.events_);
        hang_up_ = std::exchange(other.hang_up_, nullptr);
    }
    return *this;
}

CallHandle::~CallHandle() { release(); }

void CallHandle::release() {
    // A moved-from handle has no engine left to tell.
    if (auto hang_up = std::exchange(hang_up_, nullptr)) hang_up();
}

std::vector<CallEvent> CallHandle::poll() {
    std::vector<CallEvent> out;
    if (!events_) return out;
    while (auto event = events_.try_recv()) out.push_back(std::move(*event));
    return out;
}

}  // namespace tarnwick::call
