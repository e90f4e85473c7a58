/*
 * Attaches a temporary sink to a module's logger, or swaps an environment setting, and undoes it
 * on destruction.
 */
#include "support/log_capture.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/log.hpp"

namespace tarnwick::test {

// The sink holds 256 messages; beyond that the oldest are lost.
LogCapture::LogCapture(std::string_view module)
    : logger_(log::get(module)), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
    sink_->set_pattern("%l: %v");
    logger_->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
    auto& sinks = logger_->sinks();
    // Matches by pointer, so sinks of other captures stay attached.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::lines() const { return sink_->last_formatted(); }

LogFilterInForce::LogFilterInForce(const std::string& filter) {
    // Copied before setenv replaces it; unset stays distinct from empty.
    if (const char* was = std::getenv("TARNWICK_LOG")) before_ = was;
    setenv("TARNWICK_LOG", filter.c_str(), 1);
    log::init();
}

LogFilterInForce::~LogFilterInForce() {
    if (before_) {
        setenv("TARNWICK_LOG", before_->c_str(), 1);
    } else {
        unsetenv("TARNWICK_LOG");
    }
    log::init();
}

}  // namespace tarnwick::test
