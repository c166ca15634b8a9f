#pragma once

#include "VideoCore/Models/BitratePlan.h"
#include "VideoCore/Models/MetadataPolicy.h"
#include "VideoCore/Models/VideoInspection.h"
#include "VideoCore/Platform/Media/TimeRange.h"

#include <filesystem>
#include <optional>

namespace VideoCore {

// Everything one transcode pass is told: what to encode, how, and which share of the job's
// progress it covers.
struct TranscodePassParameters {
    std::filesystem::path sourceURL;
    VideoInspection inspection;
    BitratePlan plan;
    MetadataPolicy policy;
    std::optional<TimeRange> timeRange; // absent: the whole file
    double effectiveDuration;           // seconds that progress is measured against
    double progressOffset;
    double progressScale;
    bool includeAudio;
    bool attachMetadata;
};

} // namespace VideoCore
