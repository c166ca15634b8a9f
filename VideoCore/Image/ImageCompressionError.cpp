/*
 * Builds the image error cases, each with its English message. encodeFailed also keeps the bare
 * detail, and the size case keeps both byte counts.
 */
#include "VideoCore/Image/ImageCompressionError.h"

namespace VideoCore {

ImageCompressionError ImageCompressionError::encodeFailed(std::string detail) {
    std::string message = "Image compression failed: " + detail;
    return ImageCompressionError(Case::encodeFailed, std::move(message), std::move(detail));
}

ImageCompressionError ImageCompressionError::outputNotSmallerThanSource(std::int64_t originalBytes,
                                                                       std::int64_t compressedBytes) {
    std::string message = "Image is already well-optimized ";
    // Asks for sizes in units of 1000 bytes, with no decimals, labelled KB.
    message += sizeChangeText(originalBytes, compressedBytes, 1000, 0, "KB");
    message += ".";
    // An empty detail is passed here because this case carries the byte counts instead.
    return ImageCompressionError(Case::outputNotSmallerThanSource, std::move(message), {}, originalBytes,
                                 compressedBytes);
}

ImageCompressionError ImageCompressionError::unreadableImage() {
    // Carries neither a detail nor sizes.
    return ImageCompressionError(Case::unreadableImage, "Unable to decode the selected image file.");
}

} // namespace VideoCore
