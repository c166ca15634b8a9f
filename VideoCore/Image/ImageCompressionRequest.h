#pragma once

#include "VideoCore/Image/ImageCompressionPreset.h"
#include "VideoCore/Image/ImageOutputFormat.h"

#include <cstdint>
#include <optional>

namespace VideoCore {

// One image job. Every caller gives all eight fields.
struct ImageCompressionRequest {
    ImageCompressionPreset preset;
    ImageOutputFormat outputFormat;
    // Limit of the longer side in pixels; below 1 means no limit.
    std::optional<std::int64_t> maxDimension;
    // Scale of the longer side, bounded to 0.1 ... 1.0 (NaN counts as 0.1); wins over maxDimension.
    std::optional<double> scaleFactor;
    // Size target in bytes; below 1 means no target.
    std::optional<std::int64_t> targetMaxBytes;
    bool stripGPS;
    // Write no metadata except the orientation.
    bool stripAllMetadata;
    // Fail when the output is not smaller than the source.
    bool rejectIfNotSmaller;

    friend bool operator==(const ImageCompressionRequest&, const ImageCompressionRequest&) = default;
};

} // namespace VideoCore
