#pragma once

#include <optional>
#include <string>

namespace tarnwick::lazy {

// Opens libvips and starts it, once for the process; nullopt when it is
// ready, else why not.
std::optional<std::string> start_vips();

// Keeps libvips from loading its plug-in modules (HEIF, ImageMagick, PDF,
// OpenSlide, JPEG XL) when it starts: no picture we accept needs them, and
// they and their libraries are some 5 MiB of the first screen. libvips
// finds them under VIPSHOME, which this points at a folder that has none,
// unless the user set it. Sets the environment: call first thing in main,
// before any thread starts.
void leave_out_vips_modules();

}  // namespace tarnwick::lazy
