#pragma once

#include "VideoCore/Models/RawValueEnum.h"
#include "VideoCore/Models/VideoResolutionCap.h"

namespace VideoCore {

// The quality level of the archive mode (encoding to a quality rather than to a size).
enum class ArchiveQualityPreset { highQuality, balanced, maxSpace };

template <>
struct RawValues<ArchiveQualityPreset> {
    static constexpr std::array<std::string_view, 3> names{"highQuality", "balanced", "maxSpace"};
};

VideoResolutionCap defaultResolutionCap(ArchiveQualityPreset preset);
double hevcBitsPerPixelFactor(ArchiveQualityPreset preset);
double maxSourceBitrateRatio(ArchiveQualityPreset preset);

} // namespace VideoCore
