// Which stream configuration a device is opened with: the device's listed
// configurations that reach 48 kHz in 16-bit integer or 32-bit float, fewest
// channels first; else its default configuration forced to 48 kHz.
#pragma once
#include "base/result.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::call::audio::imp {

enum class SampleFormat { I8, I16, I24, I32, I64, U8, U16, U32, U64, F32, F64 };
std::string_view format_name(SampleFormat format);

struct ConfigRange {
    std::uint16_t channels = 0;
    std::uint32_t min_rate = 0;
    std::uint32_t max_rate = 0;
    SampleFormat format = SampleFormat::F32;
};

struct StreamConfig {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    SampleFormat format = SampleFormat::F32;
    bool operator==(const StreamConfig&) const = default;
};

// `ranges` is the device's listing (or why it failed); `default_config` is
// asked only when no listed range qualifies.
Result<StreamConfig> pick(const Result<std::vector<ConfigRange>>& ranges,
                          const std::function<Result<StreamConfig>()>& default_config);

// The device description for the diagnostics.
nlohmann::json info(const std::string& device, std::uint32_t rate, std::uint16_t channels, SampleFormat format);

}  // namespace tarnwick::call::audio::imp
