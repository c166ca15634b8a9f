#pragma once

#include "VideoCore/Audio/AudioCompressionRequest.h"

#include <cstdint>
#include <optional>

namespace VideoCore {

// The rate and channel layout the AAC encoder gets for one source.
struct AudioEncodingPlan {
    static constexpr int sampleRate = 48'000;
    static constexpr std::int64_t minBitRateBps = 32'000;
    // At or below this rate the output is mono: two channels would starve each other.
    static constexpr std::int64_t maxMonoBitRateBps = 64'000;
    // Share of a size target left to the audio samples; the rest is the container's.
    static constexpr double containerSafetyFactor = 0.94;

    std::int64_t bitRateBps;
    int channelCount; // 1 or 2

    // The preset's rate, lowered to fit a target of 1 byte or more over `durationSeconds` (a
    // finite duration above 0.05 s), never below 32 kbps; mono for voiceCompact, for 64 kbps or
    // less and for a first track of one channel, stereo otherwise (also when that track's channel
    // count is unknown).
    static AudioEncodingPlan choose(const AudioCompressionRequest& request, double durationSeconds,
                                       std::optional<std::int64_t> firstTrackChannels);

    friend bool operator==(const AudioEncodingPlan&, const AudioEncodingPlan&) = default;
};

} // namespace VideoCore
