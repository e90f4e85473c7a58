// How many captured log lines contain a piece of text (for "logged once").
#pragma once
#include "support/log_capture.hpp"

#include <string>
#include <string_view>

namespace tarnwick::test {

inline int count_containing(const LogCapture& log, std::string_view part) {
    int n = 0;
    for (const auto& l : log.lines())
        if (l.find(part) != std::string::npos) ++n;
    return n;
}

}  // namespace tarnwick::test
