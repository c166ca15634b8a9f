/*
 * Holds the engine's 0 to 1 lossy quality in range and maps it onto the JPEG 1 to 100 scale.
 */
#include "VideoCore/Platform/LossyQuality.h"

#include <algorithm>
#include <cmath>

namespace VideoCore {

double boundedLossyQuality(double quality) noexcept {
    // A negated test, so NaN, which fails every comparison, also gives 0.
    if (!(quality >= 0)) return 0;
    return std::min(quality, 1.0);
}

int jpegQualityLevel(double quality) noexcept {
    return std::clamp(static_cast<int>(std::lround(boundedLossyQuality(quality) * 100)), 1, 100);
}

} // namespace VideoCore
