#pragma once

#include "VideoCore/Models/CompressionErrorBase.h"

#include <cstdint>
#include <string>

namespace VideoCore {

enum class ImageCompressionErrorCase { encodeFailed, outputNotSmallerThanSource, unreadableImage };

// The error of the image compressor and its inspection; what() is the case's English message.
class ImageCompressionError : public CompressionErrorBase<ImageCompressionErrorCase> {
public:
    // "Image compression failed: " followed by the detail.
    static ImageCompressionError encodeFailed(std::string detail);
    // "Image is already well-optimized (400 KB → 410 KB)." with the sizes in whole kilobytes.
    static ImageCompressionError outputNotSmallerThanSource(std::int64_t originalBytes, std::int64_t compressedBytes);
    // "Unable to decode the selected image file."
    static ImageCompressionError unreadableImage();

private:
    using CompressionErrorBase::CompressionErrorBase;
};

} // namespace VideoCore
