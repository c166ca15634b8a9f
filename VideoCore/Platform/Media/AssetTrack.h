#pragma once

#include "VideoCore/Platform/Media/AffineTransform.h"
#include "VideoCore/Platform/Media/FormatDescription.h"
#include "VideoCore/Platform/Media/Size.h"

#include <string>
#include <string_view>
#include <vector>

namespace VideoCore {

// One video or audio track of an opened media file, with the properties the engine reads.
// Cover art (a still picture attached to the file) is not a video track.
struct AssetTrack {
    enum class MediaType { video, audio };

    // The characteristic of a track whose pictures are high dynamic range (PQ or HLG transfer, or
    // a Dolby Vision configuration).
    static constexpr std::string_view characteristicContainsHDRVideo = "containsHDRVideo";

    MediaType mediaType = MediaType::video;
    // The stream's index in the container, for readers that demux it.
    int streamIndex = -1;
    // Stored picture size in pixels (video); 0 × 0 for audio.
    Size naturalSize;
    // How the stored picture is turned for display (from the display matrix); identity when none.
    AffineTransform preferredTransform;
    // Frames per second as the container states them on average; 0 when unknown.
    float nominalFrameRate = 0;
    // Bits per second of the track's samples; 0 when unknown.
    float estimatedDataRate = 0;
    // One description per sample format; the library reports one per stream.
    std::vector<FormatDescription> formatDescriptions;
    std::vector<std::string> mediaCharacteristics;

    friend bool operator==(const AssetTrack&, const AssetTrack&) = default;
};

} // namespace VideoCore
