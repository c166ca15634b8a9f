#pragma once

#include "VideoCore/Image/ImageCompressionError.h"
#include "VideoCore/Image/ImageCompressionRequest.h"
#include "VideoCore/Image/ImageCompressionResult.h"
#include "VideoCore/Image/ImageInspection.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace VideoCore {

class VipsDecodedImage;
class VipsImageBuffer;
class VipsImageSource;
struct ImageMetadataFilter;
enum class ImageEncodingType;

// Inspects and re-encodes still images. A value without state: both operations are synchronous,
// may run on several threads at once, and report failures as ImageCompressionError.
class ImageCompressor {
public:
    // The lower-case extensions callers treat as images: png jpg jpeg heic heif tiff tif webp bmp.
    static const std::set<std::string, std::less<>>& supportedExtensions();

    // The threads one image operation (a compression, an image's thumbnail) may use, for every one
    // the process runs from now on; at least one. By default, one per core: a caller that runs
    // several at once gives each fewer.
    static void setThreadsPerOperation(int threads);

    // Reads the first image's properties without decoding pixels. Throws unreadableImage.
    ImageInspection inspect(const std::filesystem::path& url) const;

    // Decodes the source upright (downscaled when the request asks), encodes it as JPEG, HEIC or
    // PNG in memory and writes it to a new file "<source name>_vesk_<6 characters>.<extension>"
    // in the temporary directory, which then belongs to the caller. Throws ImageCompressionError,
    // or the PlatformError of the file write; nothing is left behind on failure.
    ImageCompressionResult compress(const std::filesystem::path& sourceURL,
                                    const ImageCompressionRequest& request) const;

private:
    // The encoded bytes and the type they were encoded as.
    struct EncodedImage;

    static ImageInspection inspect(const std::filesystem::path& url, std::int64_t fileSizeBytes,
                                   const VipsImageSource& source);
    static bool isEffectivelyOpaque(const VipsDecodedImage& image);
    static ImageMetadataFilter buildFilteredProperties(bool stripGPS, bool stripAll);
    // Chooses the output type and encodes `image` by exactly one path: a search for the size
    // target, the smaller of JPEG and PNG for an opaque PNG in smart mode, or the preset's quality.
    static EncodedImage encodeAsRequested(const VipsDecodedImage& image, const ImageCompressionRequest& request,
                                          const ImageInspection& inspection);
    static VipsImageBuffer encodeImage(const VipsDecodedImage& image, ImageEncodingType type, double quality,
                                       const ImageMetadataFilter& metadata);
};

} // namespace VideoCore
