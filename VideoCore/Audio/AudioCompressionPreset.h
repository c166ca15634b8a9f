#pragma once

#include "VideoCore/Models/RawValueEnum.h"

#include <cstdint>

namespace VideoCore {

// The highest bit rate an audio compression may use.
enum class AudioCompressionPreset { highQuality, balanced, voiceCompact };

template <>
struct RawValues<AudioCompressionPreset> {
    static constexpr std::array<std::string_view, 3> names{"highQuality", "balanced", "voiceCompact"};
};

// Bits per second.
std::int64_t bitRateBps(AudioCompressionPreset preset) noexcept;
// The rate as shown to a user ("128 kbps").
std::string_view label(AudioCompressionPreset preset) noexcept;

} // namespace VideoCore
