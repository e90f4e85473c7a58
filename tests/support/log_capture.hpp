// Captures the log lines of one module while in scope, for tests that check
// what was logged (and how often).
#pragma once
#include "lib/log.hpp"

#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::testing {

class LogCapture {
public:
    explicit LogCapture(std::string_view module)
        : logger_(log::get(module)), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
        sink_->set_pattern("%l %v");
        logger_->sinks().push_back(sink_);
        level_ = logger_->level();
        logger_->set_level(spdlog::level::debug);
    }
    ~LogCapture() {
        auto& s = logger_->sinks();
        std::erase(s, sink_);
        logger_->set_level(level_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines as "LEVEL message", oldest first.
    std::vector<std::string> lines() const { return sink_->last_formatted(); }
    int count_containing(std::string_view part) const {
        int n = 0;
        for (const auto& l : lines())
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    spdlog::level::level_enum level_;
};

}  // namespace tarnwick::testing
