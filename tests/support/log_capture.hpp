// Collects what one module's logger writes while the object lives.
#pragma once
#include <spdlog/spdlog.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::test {

class LogCapture {
public:
    explicit LogCapture(std::string_view module);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // "level: text" per line, oldest first.
    std::vector<std::string> lines() const;

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

// Sets TARNWICK_LOG and installs the filter from it, as the program does at
// start; the earlier setting comes back when the object goes.
class LogFilterInForce {
public:
    explicit LogFilterInForce(const std::string& filter);
    ~LogFilterInForce();
    LogFilterInForce(const LogFilterInForce&) = delete;
    LogFilterInForce& operator=(const LogFilterInForce&) = delete;

private:
    std::optional<std::string> before_;
};

}  // namespace tarnwick::test
