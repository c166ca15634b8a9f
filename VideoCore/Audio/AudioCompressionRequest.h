#pragma once

#include "VideoCore/Audio/AudioCompressionPreset.h"

#include <cstdint>
#include <optional>

namespace VideoCore {

// What an audio compression is asked to do. Only a target of 1 byte or more lowers the bit rate.
struct AudioCompressionRequest {
    AudioCompressionPreset preset;
    std::optional<std::int64_t> targetMaxBytes;
    bool rejectIfNotSmaller;

    AudioCompressionRequest(AudioCompressionPreset preset, std::optional<std::int64_t> targetMaxBytes,
                            bool rejectIfNotSmaller)
        : preset(preset), targetMaxBytes(targetMaxBytes), rejectIfNotSmaller(rejectIfNotSmaller) {}

    friend bool operator==(const AudioCompressionRequest&, const AudioCompressionRequest&) = default;
};

} // namespace VideoCore
