#pragma once

#include "VideoCore/Models/SavedSize.h"

#include <cstdint>
#include <filesystem>

namespace VideoCore {

// The outcome of one audio compression. The output file belongs to the caller.
struct AudioCompressionResult {
    std::filesystem::path outputURL;
    std::int64_t originalSizeBytes;
    std::int64_t compressedSizeBytes;
    // The source's duration as read before encoding.
    double durationSeconds;
    // The rate given to the AAC encoder.
    std::int64_t bitRateBps;
    double elapsedSeconds;

    std::int64_t savedBytes() const noexcept { return VideoCore::savedBytes(originalSizeBytes, compressedSizeBytes); }
    double savedPercent() const noexcept { return VideoCore::savedPercent(originalSizeBytes, compressedSizeBytes); }

    friend bool operator==(const AudioCompressionResult&, const AudioCompressionResult&) = default;
};

} // namespace VideoCore
