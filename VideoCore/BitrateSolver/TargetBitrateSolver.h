#pragma once

#include "VideoCore/Models/ArchiveQualityPreset.h"
#include "VideoCore/Models/BitratePlan.h"
#include "VideoCore/Models/CompressionRequest.h"
#include "VideoCore/Models/TargetSizePreset.h"
#include "VideoCore/Models/VideoInspection.h"

#include <cstdint>
#include <optional>

namespace VideoCore {

// Turns an inspection and a request into the encoder settings of one output. A pure computation
// without state: it reads no file and may run on any thread.
class TargetBitrateSolver {
public:
    // Share of a target size given to the audio and video streams; the rest is container overhead.
    static constexpr double containerSafetyFactor = 0.95;
    // Lowest video bit rate of a target-size plan and of a second pass.
    static constexpr std::int64_t minVideoBitRateBps = 140'000;

    struct ScaledDimensions {
        std::int64_t encodedWidth;
        std::int64_t encodedHeight;
        std::int64_t displayWidth;
        std::int64_t displayHeight;

        friend bool operator==(const ScaledDimensions&, const ScaledDimensions&) = default;
    };

    // Throws VideoCompressionError: invalidDuration, noVideoTrack or targetTooSmallForDuration.
    BitratePlan makePlan(const VideoInspection& inspection, const CompressionRequest& request) const;

    // The video bit rate of a second pass after a first output of `actualOutputBytes` missed
    // `targetMaxBytes`: between 35 % and 92 % of the first rate, never below minVideoBitRateBps.
    std::int64_t refinedVideoBitRateForSecondPass(const BitratePlan& previousPlan, std::int64_t actualOutputBytes,
                                                  std::int64_t targetMaxBytes) const;

    // Scales all four sizes by one factor so the encoded short side fits `maxShortSide` (never
    // enlarging), then makes each even and at least 2.
    static ScaledDimensions scaledDimensions(std::int64_t encodedWidth, std::int64_t encodedHeight,
                                             std::int64_t displayWidth, std::int64_t displayHeight,
                                             std::optional<std::int64_t> maxShortSide);

    // A frame side as encoders take it: even, and at least 2 (anything below 3 becomes 2).
    static std::int64_t evenAtLeastTwo(std::int64_t side);

    // The output size of `durationSeconds` at the two bit rates, with container overhead, and
    // never below 1 KiB.
    static std::int64_t estimateFileSizeBytes(double durationSeconds, std::int64_t videoBitRateBps,
                                              std::int64_t audioBitRateBps);

private:
    BitratePlan makeArchivePlan(const VideoInspection& inspection, ArchiveQualityPreset preset,
                                const CompressionRequest& request) const;
    BitratePlan makeTargetSizePlan(const VideoInspection& inspection, const TargetSizePreset& preset,
                                   const CompressionRequest& request) const;
};

} // namespace VideoCore
