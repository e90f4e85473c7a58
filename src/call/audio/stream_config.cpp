/*
 * Chooses the format and channel count for opening a device at the call's rate, and describes the
 * result as JSON. A failed listing is returned as an error at once; the default configuration is
 * consulted only when the listing worked but held nothing suitable.
 */
#include "call/audio/stream_config.hpp"

#include "call/audio/audio_io.hpp"

#include <optional>

namespace tarnwick::call::audio::imp {

std::string_view format_name(SampleFormat format) {
    switch (format) {
        case SampleFormat::I8: return "I8";
        case SampleFormat::I16: return "I16";
        case SampleFormat::I24: return "I24";
        case SampleFormat::I32: return "I32";
        case SampleFormat::I64: return "I64";
        case SampleFormat::U8: return "U8";
        case SampleFormat::U16: return "U16";
        case SampleFormat::U32: return "U32";
        case SampleFormat::U64: return "U64";
        case SampleFormat::F32: return "F32";
        case SampleFormat::F64: return "F64";
    }
    return "F32";
}

Result<StreamConfig> pick(const Result<std::vector<ConfigRange>>& ranges,
                          const std::function<Result<StreamConfig>()>& default_config) {
    if (!ranges) return fail(ranges.error());
    constexpr auto rate = static_cast<std::uint32_t>(sample_rate);
    std::optional<ConfigRange> taken;
    for (const ConfigRange& r : *ranges) {
        const bool qualifies = r.min_rate <= rate && r.max_rate >= rate &&
                               (r.format == SampleFormat::I16 || r.format == SampleFormat::F32);
        // The strict comparison keeps the first of equals. Given stereo F32 up to 48000 and then
        // mono I16 up to 48000, the mono one replaces the stereo one; a later mono F32 would not
        // replace it.
        if (qualifies && (!taken || r.channels < taken->channels)) taken = r;
    }
    if (taken) return StreamConfig{taken->channels, rate, taken->format};
    auto fallback = default_config();
    if (!fallback) return fail(fallback.error());
    // Only channels and format come from the default; its own rate is dropped, and its format may
    // be one the loop above would have passed over.
    return StreamConfig{fallback->channels, rate, fallback->format};
}

nlohmann::json info(const std::string& device, std::uint32_t rate, std::uint16_t channels, SampleFormat format) {
    return {{"device", device}, {"rate", rate}, {"channels", channels}, {"format", format_name(format)}};
}

}  // namespace tarnwick::call::audio::imp
