#include "VideoCore/Thumbnail/MediaThumbnailer.h"

#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/FFmpeg/Read/VideoFrameThumbnail.h"
#include "VideoCore/Platform/PDF/PDFDocument.h"
#include "VideoCore/Platform/PDF/PDFPageThumbnail.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/Vips/VipsImageSource.h"
#include "VideoCore/Platform/Vips/VipsRGBAPixels.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace VideoCore {

namespace {

constexpr double videoFrameFraction = 0.15;
constexpr double latestVideoFrameSeconds = 0.6;

} // namespace

std::optional<RGBAImage> MediaThumbnailer::makeImageThumbnail(const std::filesystem::path& url, int maxPixelSize) {
    if (maxPixelSize < 1) return std::nullopt;
    try {
        auto source = VipsImageSource::open(url);
        if (!source) return std::nullopt;
        auto decoded = source->createThumbnail(maxPixelSize);
        if (!decoded) return std::nullopt;
        return rgbaPixels(*decoded);
    } catch (const PlatformError&) {
        // A folder, pipe or device at the name, or a name that cannot be followed.
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<RGBAImage> MediaThumbnailer::makePDFThumbnail(const std::filesystem::path& url, int maxPixelSize) {
    if (maxPixelSize < 1) return std::nullopt;
    try {
        auto document = PDFDocument::open(url);
        auto firstPage = document->page(0);
        if (!firstPage) return std::nullopt;
        return renderPageThumbnail(*firstPage, maxPixelSize);
    } catch (const PlatformError&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<RGBAImage> MediaThumbnailer::makeVideoThumbnail(const std::filesystem::path& url, int maxPixelSize) {
    if (maxPixelSize < 1) return std::nullopt;
    try {
        MediaAsset asset(url);
        auto videoTracks = asset.tracks(AssetTrack::MediaType::video);
        if (videoTracks.empty()) return std::nullopt;
        return decodeVideoFrameThumbnail(url, videoTracks.front(), videoFrameSeconds(asset.durationSeconds()),
                                         maxPixelSize);
    } catch (const PlatformError&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

double MediaThumbnailer::videoFrameSeconds(double durationSeconds) noexcept {
    if (std::isnan(durationSeconds)) return 0;
    return std::min(std::max(0.0, durationSeconds * videoFrameFraction), latestVideoFrameSeconds);
}

} // namespace VideoCore
