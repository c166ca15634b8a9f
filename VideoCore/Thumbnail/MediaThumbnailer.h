#pragma once

#include "VideoCore/Platform/Media/RGBAImage.h"

#include <filesystem>
#include <optional>

namespace VideoCore {

// The small pictures that stand for media files: a scaled-down image, the first page of a PDF
// document, or an early frame of a video, each with its longer side at most `maxPixelSize`
// pixels and upright. Each call decodes only what the picture needs (an image through its
// loader's shrink-on-load, a video from the key frame before the chosen time). Nothing comes back,
// and nothing is thrown, when no picture can be made; sound files have no picture here.
// Every call stands alone and may run on any thread.
class MediaThumbnailer {
public:
    // The first image of an image file (every type the image compressor reads), its orientation
    // applied, never enlarged.
    static std::optional<RGBAImage> makeImageThumbnail(const std::filesystem::path& url, int maxPixelSize);

    // Page 1 of a PDF document as a viewer shows it, on white, its longer side exactly
    // `maxPixelSize`. Nothing for a document that does not open or has no page.
    static std::optional<RGBAImage> makePDFThumbnail(const std::filesystem::path& url, int maxPixelSize);

    // The first video track's frame at `videoFrameSeconds` of the file's duration, upright, never
    // enlarged. Nothing for a file without a video track (cover art is not one).
    static std::optional<RGBAImage> makeVideoThumbnail(const std::filesystem::path& url, int maxPixelSize);

    // 15 % into the clip, but never later than 0.6 s; an unknown duration (NaN) counts as 0.
    static double videoFrameSeconds(double durationSeconds) noexcept;
};

} // namespace VideoCore
