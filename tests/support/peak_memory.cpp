/*
 * Takes the resident size from /proc/self/status once at construction and the peak on each
 * growth() call, and reports how far the second lies above the first.
 */
#include "support/peak_memory.hpp"

#include <fstream>
#include <string>

namespace tarnwick::test {
namespace {

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in bytes.
std::size_t status_bytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(key.size())) * 1024;
    return 0;
}

}  // namespace

PeakMemory::PeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = status_bytes("VmRSS:");
}

std::size_t PeakMemory::growth() const {
    std::size_t peak = status_bytes("VmHWM:");
    // The sizes are unsigned, so a peak below the start would wrap to a huge number.
    return peak > start_ ? peak - start_ : 0;
}

}  // namespace tarnwick::test
