/*
 * Makes thumbnails by opening each kind of file with its platform reader and turning the result
 * into RGBA pixels. Every entry point first rejects a maxPixelSize below 1. It then runs its work
 * inside thumbnailOrNothing, which turns a PlatformError or an allocation failure into an empty
 * result. Video thumbnails take their frame time from videoFrameSeconds, which depends only on the
 * asset's duration.
 */
#include "VideoCore/Thumbnail/MediaThumbnailer.h"

#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/FFmpeg/Read/VideoFrameThumbnail.h"
#include "VideoCore/Platform/PDF/PDFDocument.h"
#include "VideoCore/Platform/PDF/PDFPageThumbnail.h"
#include "VideoCore/Platform/PDF/PDFRenderProcess.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/Vips/VipsImageSource.h"
#include "VideoCore/Platform/Vips/VipsRGBAPixels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>

namespace VideoCore {

namespace {

// videoFrameSeconds takes this fraction of the duration and caps it at the next constant.
constexpr double videoFrameFraction = 0.15;
constexpr double latestVideoFrameSeconds = 0.6;

// A thumbnail is a preview: a file the libraries cannot read (a folder, pipe or device at the name
// included) or one too large to decode has none, and nothing is thrown.
std::optional<RGBAImage> thumbnailOrNothing(const std::function<std::optional<RGBAImage>()>& make) {
    // Only PlatformError and std::bad_alloc are absorbed; any other exception still reaches the
    // caller.
    try {
        return make();
    } catch (const PlatformError&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<RGBAImage> MediaThumbnailer::makeImageThumbnail(const std::filesystem::path& url, int maxPixelSize) {
    if (maxPixelSize < 1) return std::nullopt;
    return thumbnailOrNothing([&]() -> std::optional<RGBAImage> {
        auto source = VipsImageSource::open(url);
        if (!source) return std::nullopt;
        auto decoded = source->createThumbnail(maxPixelSize);
        if (!decoded) return std::nullopt;
        return rgbaPixels(*decoded);
    });
}

std::optional<RGBAImage> MediaThumbnailer::makePDFThumbnail(const std::filesystem::path& url, int maxPixelSize) {
    if (maxPixelSize < 1) return std::nullopt;
    return thumbnailOrNothing([&]() -> std::optional<RGBAImage> {
        // This object lives across both the open and the render of the first page.
        const InProcessPDFDrawing drawing;
        auto document = PDFDocument::open(url);
        auto firstPage = document->page(0);
        if (!firstPage) return std::nullopt;
        return renderPageThumbnail(*firstPage, maxPixelSize);
    });
}

std::optional<RGBAImage> MediaThumbnailer::makeVideoThumbnail(const std::filesystem::path& url, int maxPixelSize) {
    if (maxPixelSize < 1) return std::nullopt;
    return thumbnailOrNothing([&]() -> std::optional<RGBAImage> {
        MediaAsset asset(url);
        auto videoTracks = asset.tracks(AssetTrack::MediaType::video);
        if (videoTracks.empty()) return std::nullopt;
        // Only the first video track is decoded, at the time derived from the asset's duration.
        return decodeVideoFrameThumbnail(url, videoTracks.front(), videoFrameSeconds(asset.durationSeconds()),
                                         maxPixelSize);
    });
}

double MediaThumbnailer::videoFrameSeconds(double durationSeconds) noexcept {
    // Worked values: 2 s gives 0.3 s, 10 s gives 1.5 s capped to 0.6 s, and a negative duration is
    // clamped to 0.
    if (std::isnan(durationSeconds)) return 0;
    return std::min(std::max(0.0, durationSeconds * videoFrameFraction), latestVideoFrameSeconds);
}

} // namespace VideoCore
