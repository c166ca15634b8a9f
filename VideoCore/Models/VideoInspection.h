#pragma once

#include "VideoCore/Models/Date.h"
#include "VideoCore/Models/GeoCoordinate.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace VideoCore {

// What the inspector reads from a video file.
struct VideoInspection {
    std::filesystem::path url;
    std::string fileName;
    std::int64_t fileSizeBytes;
    double durationSeconds;
    std::int64_t encodedWidth;
    std::int64_t encodedHeight;
    std::int64_t displayWidth;
    std::int64_t displayHeight;
    double nominalFrameRate;
    std::int64_t videoBitRateBps;
    std::int64_t audioBitRateBps;
    std::string codecName;
    bool isHEVC;
    bool isHDR;
    bool hasAudio;
    bool hasGPS;
    std::optional<GeoCoordinate> gpsCoordinate;
    std::optional<Date> creationDate;
    std::optional<std::string> cameraModel;

    // The display is strictly narrower than it is tall; a square video is not portrait.
    bool isPortrait() const noexcept { return displayWidth < displayHeight; }
    // "4K", "1080p", "720p", or "W×H" below a short side of 700.
    std::string resolutionBadge() const;

    friend bool operator==(const VideoInspection&, const VideoInspection&) = default;
};

} // namespace VideoCore
