/*
 * Builds each audio compression error from its case, a fixed English message and, where the case
 * has them, the bare failure detail or the two sizes that were compared.
 */
#include "VideoCore/Audio/AudioCompressionError.h"

namespace VideoCore {

AudioCompressionError AudioCompressionError::encodeFailed(std::string detail) {
    std::string message = "Audio compression failed: " + detail;
    // The message is built from a copy of detail before detail is moved, so the error keeps both
    // the prefixed message and the unprefixed detail.
    return AudioCompressionError(Case::encodeFailed, std::move(message), std::move(detail));
}

AudioCompressionError AudioCompressionError::outputNotSmallerThanSource(std::int64_t originalBytes,
                                                                       std::int64_t compressedBytes) {
    std::string message = "Audio file is already compact ";
    message += sizeChangeText(originalBytes, compressedBytes, 1'000'000, 1, "MB");
    message += ".";
    // The raw byte counts are kept alongside the worded message, so callers can read the sizes
    // without parsing text.
    return AudioCompressionError(Case::outputNotSmallerThanSource, std::move(message), {}, originalBytes,
                                 compressedBytes);
}

AudioCompressionError AudioCompressionError::noAudioTrack() {
    return AudioCompressionError(Case::noAudioTrack, "No readable audio track found in the file.");
}

AudioCompressionError AudioCompressionError::invalidDuration() {
    return AudioCompressionError(Case::invalidDuration, "Audio duration is zero or unreadable.");
}

} // namespace VideoCore
