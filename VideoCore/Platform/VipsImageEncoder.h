#pragma once

#include "VideoCore/Platform/ImageEncodingType.h"
#include "VideoCore/Platform/ImageMetadataFilter.h"
#include "VideoCore/Platform/VipsDecodedImage.h"
#include "VideoCore/Platform/VipsImageBuffer.h"

#include <optional>

namespace VideoCore {

// Encodes a decoded image into memory as JPEG, HEIC or PNG, with the source's metadata filtered.
class VipsImageEncoder {
public:
    // Whether this build can write the type at all.
    static bool canEncode(ImageEncodingType type);

    // The encoded bytes, or nothing when the encoder fails. `quality` is the lossy quality 0 ... 1
    // (PNG ignores it). JPEG has no alpha, so a translucent image is flattened onto white first.
    static std::optional<VipsImageBuffer> encode(const VipsDecodedImage& image, ImageEncodingType type,
                                                 double quality, const ImageMetadataFilter& metadata);

    // The JPEG quality (1 ... 100) for a lossy quality: lround(quality x 100).
    static int jpegQuality(double quality);
    // libheif's quality (1 ... 100) for a lossy quality; see the definition for its calibration.
    static int heifQuality(double quality);
};

} // namespace VideoCore
