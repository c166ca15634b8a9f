#pragma once

#include "VideoCore/Platform/Media/ImageEncodingType.h"
#include "VideoCore/Platform/Vips/ImageMetadataFilter.h"
#include "VideoCore/Platform/Vips/VipsDecodedImage.h"
#include "VideoCore/Platform/Vips/VipsImageBuffer.h"

#include <cstdint>
#include <optional>

namespace VideoCore {

// Encodes a decoded image into memory as JPEG, HEIC or PNG, with the source's metadata filtered.
class VipsImageEncoder {
public:
    // Whether this build can write the type at all.
    static bool canEncode(ImageEncodingType type);

    // An encoding is refused when the decoded image and the encoder's own memory would pass this
    // together; with the program itself, one image stays under 2 GB.
    static constexpr std::int64_t maxEncodingBytes = std::int64_t(1536) << 20;
    // Whether encoding `image` as `type` stays within maxEncodingBytes, estimated from its size.
    static bool fitsInMemory(const VipsDecodedImage& image, ImageEncodingType type);

    // The encoded bytes; throws PlatformError with libvips's text when the encoder fails. `quality` is the lossy quality 0 ... 1
    // (PNG ignores it). JPEG has no alpha, so a translucent image is flattened onto white first.
    static VipsImageBuffer encode(const VipsDecodedImage& image, ImageEncodingType type,
                                                 double quality, const ImageMetadataFilter& metadata);

    // libheif's quality (1 ... 100) for a lossy quality; see the definition for its calibration.
    static int heifQuality(double quality);
};

} // namespace VideoCore
