// The GL driver's shader cache on disk. Mesa maps its cache index into
// memory and dies of SIGBUS when the disk under it is full, so the cache is
// switched off before any GL context exists wherever it could not be written.
#pragma once
#include <optional>
#include <string>

namespace tarnwick::platform {

// Looks at the folder the driver would cache in; when it can't be written
// (full, read-only, not a folder), switches the driver's cache off for this
// process and its children and gives why. Nothing when the cache may stay,
// or when it is already off. Call before any thread or GL context starts.
std::optional<std::string> switch_off_gl_cache_if_unwritable();

}  // namespace tarnwick::platform
