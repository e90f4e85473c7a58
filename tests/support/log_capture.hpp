// Collects what one module's logger writes while the object lives.
#pragma once
#include <spdlog/spdlog.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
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

}  // namespace tarnwick::test
