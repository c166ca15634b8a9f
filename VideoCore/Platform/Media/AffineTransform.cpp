/*
 * Finds the upright bounding box of a transformed rectangle by mapping its four corners and taking
 * the spread of their coordinates.
 */
#include "VideoCore/Platform/Media/AffineTransform.h"

#include <algorithm>

namespace VideoCore {

Size AffineTransform::transformedSize(Size size) const noexcept {
    const std::array<std::array<double, 2>, 4> corners{apply(0, 0), apply(size.width, 0), apply(0, size.height),
                                                       apply(size.width, size.height)};
    double minX = corners[0][0], maxX = minX, minY = corners[0][1], maxY = minY;
    for (const auto& corner : corners) {
        minX = std::min(minX, corner[0]);
        maxX = std::max(maxX, corner[0]);
        minY = std::min(minY, corner[1]);
        maxY = std::max(maxY, corner[1]);
    }
    // The translation cancels in these differences, so a quarter turn (a 0, b 1, c -1, d 0) makes
    // 1920 × 1080 into 1080 × 1920.
    return {maxX - minX, maxY - minY};
}

} // namespace VideoCore
