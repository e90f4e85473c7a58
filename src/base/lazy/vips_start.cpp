/*
 * Opens the library before the first libvips call, since those go through stubs.
 */
#include "base/lazy/vips_start.hpp"

#include "base/lazy/lazy.hpp"

#include <vips/vips.h>

#include <cstdlib>
#include <mutex>

namespace tarnwick::lazy {

std::optional<std::string> start_vips() {
    if (auto error = open(Library::vips)) return error;
    static std::once_flag once;
    static bool ok = false;
    // A failed start is remembered too: later callers get the error without another try.
    std::call_once(once, [] { ok = VIPS_INIT("tarnwick") == 0; });
    if (!ok) return std::string("the image library did not start");
    return std::nullopt;
}

void leave_out_vips_modules() { setenv("VIPSHOME", "/nonexistent", 0); }

}  // namespace tarnwick::lazy
