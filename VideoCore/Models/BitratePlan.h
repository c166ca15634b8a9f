#pragma once

#include "VideoCore/Models/VideoCodecChoice.h"
#include "VideoCore/Models/VideoContainerFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VideoCore {

// The encoder settings the solver produces and every encoding pass applies.
struct BitratePlan {
    std::int64_t encodedWidth;
    std::int64_t encodedHeight;
    std::int64_t displayWidth;
    std::int64_t displayHeight;
    std::int64_t videoBitRateBps;
    std::int64_t audioBitRateBps;
    double targetFrameRate;
    VideoCodecChoice codec;
    VideoContainerFormat container;
    std::int64_t estimatedOutputBytes;
    std::optional<std::int64_t> targetMaxBytes; // absent in an archive plan
    std::vector<std::string> warnings;          // in the order they were added

    friend bool operator==(const BitratePlan&, const BitratePlan&) = default;
};

} // namespace VideoCore
