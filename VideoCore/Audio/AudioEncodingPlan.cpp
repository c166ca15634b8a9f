/*
 * Picks the AAC bit rate and channel count for one source from the request's preset, its optional
 * byte target and the channel count of the first track.
 */
#include "VideoCore/Audio/AudioEncodingPlan.h"

namespace VideoCore {

AudioEncodingPlan AudioEncodingPlan::choose(const AudioCompressionRequest& request, double durationSeconds,
                                                  std::optional<std::int64_t> firstTrackChannels) {
    std::int64_t bitRate = VideoCore::bitRateBps(request.preset);
    if (request.targetMaxBytes && *request.targetMaxBytes >= 1) {
        // Example: a 1,000,000-byte target over 120 s gives 1,000,000 × 0.94 × 8 / 120 ≈ 62,667
        // bps, below balanced's 128,000, so 62,666 bps is kept.
        const double budget = static_cast<double>(*request.targetMaxBytes) * containerSafetyFactor * 8 / durationSeconds;
        // Compared before the conversion, so a budget beyond the integer range keeps the preset's.
        if (budget < static_cast<double>(minBitRateBps)) bitRate = minBitRateBps;
        else if (budget < static_cast<double>(bitRate)) bitRate = static_cast<std::int64_t>(budget);
    }

    // A lowered rate such as 62,666 bps is at or below 64,000 and so forces mono, whatever the
    // preset; an unknown channel count never forces it.
    const bool mono = request.preset == AudioCompressionPreset::voiceCompact || bitRate <= maxMonoBitRateBps ||
                      firstTrackChannels == 1;
    return {.bitRateBps = bitRate, .channelCount = mono ? 1 : 2};
}

} // namespace VideoCore
