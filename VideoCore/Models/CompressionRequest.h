#pragma once

#include "VideoCore/Models/CompressionMode.h"
#include "VideoCore/Models/MetadataPolicy.h"
#include "VideoCore/Models/VideoCodecChoice.h"
#include "VideoCore/Models/VideoContainerFormat.h"
#include "VideoCore/Models/VideoResolutionCap.h"

#include <optional>

namespace VideoCore {

// One video job. Every caller gives all eight fields.
struct CompressionRequest {
    CompressionMode mode;
    VideoCodecChoice codec;
    VideoContainerFormat container;
    VideoResolutionCap resolutionCap;
    bool preserveHighFrameRate;
    MetadataPolicy metadataPolicy;
    bool rejectIfNotSmaller;
    // When present, above 0 and shorter than the video, only a centred slice of this length.
    std::optional<double> previewWindowSeconds;

    friend bool operator==(const CompressionRequest&, const CompressionRequest&) = default;
};

} // namespace VideoCore
