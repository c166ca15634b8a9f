#include "VideoCore/Image/ImageCompressionError.h"

#include "VideoCore/Platform/NumberFormat.h"

namespace VideoCore {

ImageCompressionError ImageCompressionError::encodeFailed(std::string detail) {
    ImageCompressionError error(Case::encodeFailed, "Image compression failed: " + detail);
    error.detail_ = std::move(detail);
    return error;
}

ImageCompressionError ImageCompressionError::outputNotSmallerThanSource(std::int64_t originalBytes,
                                                                        std::int64_t compressedBytes) {
    ImageCompressionError error(Case::outputNotSmallerThanSource,
                                "Image is already well-optimized (" +
                                    formatFixed(static_cast<double>(originalBytes) / 1000, 0) + " KB \u2192 " +
                                    formatFixed(static_cast<double>(compressedBytes) / 1000, 0) + " KB).");
    error.originalBytes_ = originalBytes;
    error.compressedBytes_ = compressedBytes;
    return error;
}

ImageCompressionError ImageCompressionError::unreadableImage() {
    return ImageCompressionError(Case::unreadableImage, "Unable to decode the selected image file.");
}

} // namespace VideoCore
