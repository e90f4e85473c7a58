// The growth of the process's resident memory at its peak, from the moment
// the object is made: the kernel's high-water mark is reset to the present
// then read back. Tells what one call cost even after it freed it all.
#pragma once
#include <cstddef>

namespace tarnwick::test {

class PeakMemory {
public:
    PeakMemory();  // resets the high-water mark
    std::size_t growth() const;  // bytes above the start, at the peak so far

private:
    std::size_t start_ = 0;
};

}  // namespace tarnwick::test
