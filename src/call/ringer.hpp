// call::Ringer: the ring of an incoming call or the ringback of an outgoing
// one, sounding for as long as the call state keeps it; dropping it ends
// the tone. Not copied.
#pragma once
#include <optional>

namespace tarnwick::call {

class Ringer {
public:
    // Nothing when no sound output can open; the call goes on silently.
    static std::optional<Ringer> start(bool incoming);

    Ringer(Ringer&&) noexcept = default;
    Ringer& operator=(Ringer&&) noexcept = default;
    Ringer(const Ringer&) = delete;
    Ringer& operator=(const Ringer&) = delete;

    bool incoming() const { return incoming_; }

private:
    explicit Ringer(bool incoming) : incoming_(incoming) {}
    bool incoming_ = false;
};

}  // namespace tarnwick::call
