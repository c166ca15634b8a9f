#include "VideoCore/Audio/AudioCompressionError.h"

#include "VideoCore/Platform/NumberFormat.h"

namespace VideoCore {

AudioCompressionError AudioCompressionError::encodeFailed(std::string detail) {
    AudioCompressionError error(Case::encodeFailed, "Audio compression failed: " + detail);
    error.detail_ = std::move(detail);
    return error;
}

AudioCompressionError AudioCompressionError::outputNotSmallerThanSource(std::int64_t originalBytes,
                                                                        std::int64_t compressedBytes) {
    AudioCompressionError error(Case::outputNotSmallerThanSource,
                                "Audio file is already compact (" +
                                    formatFixed(static_cast<double>(originalBytes) / 1'000'000, 1) + " MB \u2192 " +
                                    formatFixed(static_cast<double>(compressedBytes) / 1'000'000, 1) + " MB).");
    error.originalBytes_ = originalBytes;
    error.compressedBytes_ = compressedBytes;
    return error;
}

AudioCompressionError AudioCompressionError::noAudioTrack() {
    return AudioCompressionError(Case::noAudioTrack, "No readable audio track found in the file.");
}

AudioCompressionError AudioCompressionError::invalidDuration() {
    return AudioCompressionError(Case::invalidDuration, "Audio duration is zero or unreadable.");
}

} // namespace VideoCore
