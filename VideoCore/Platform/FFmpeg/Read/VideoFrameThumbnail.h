#pragma once

#include "VideoCore/Platform/Media/AssetTrack.h"
#include "VideoCore/Platform/Media/RGBAImage.h"

#include <filesystem>

namespace VideoCore {

// The picture of video track `track` of the file at `url` shown at `seconds`: reading starts at
// the key frame at or before that time and decodes forward to the first frame at or after it (the
// last frame when the track ends first). It comes out scaled so that its longer side is at most
// `maxPixelSize` and turned upright by the track's preferred transform. Throws PlatformError when
// the file cannot be read or the track holds no frame.
RGBAImage decodeVideoFrameThumbnail(const std::filesystem::path& url, const AssetTrack& track, double seconds,
                                    int maxPixelSize);

} // namespace VideoCore
