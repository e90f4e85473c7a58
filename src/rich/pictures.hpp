// Where emoji pictures come from: the application's picture cache, keyed by
// the picture's path on the service ("/emoji/1f44d.webp"). The first ask for
// a path starts fetching and decoding it in the background; until it has
// arrived (or when the service has none) the answer is nothing and the
// caller leaves the space empty. Main thread only.
#pragma once
#include <imgui.h>

#include <optional>
#include <string>

namespace tarnwick::rich {

class Pictures {
public:
    virtual ~Pictures() = default;
    // The texture for `path`, or nothing yet (the request is made once).
    virtual std::optional<ImTextureID> picture(const std::string& path) = 0;
};

}  // namespace tarnwick::rich
