#include "VideoCore/Models/VideoInspection.h"

#include <algorithm>

namespace VideoCore {

// Judges by the shorter display side, so portrait and landscape get the same badge. Both 1920×1080
// and 1080×1920 are "1080p", while 640×480 falls through to "640×480".
std::string VideoInspection::resolutionBadge() const {
    std::int64_t shortSide = std::min(displayWidth, displayHeight);
    if (shortSide >= 2000) return "4K";
    if (shortSide >= 1000) return "1080p";
    if (shortSide >= 700) return "720p";
    return std::to_string(displayWidth) + "\u00D7" + std::to_string(displayHeight);
}

} // namespace VideoCore
