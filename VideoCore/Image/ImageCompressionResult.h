#pragma once

#include "VideoCore/Models/SavedSize.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace VideoCore {

// The outcome of one image compression. The output file belongs to the caller.
struct ImageCompressionResult {
    std::filesystem::path outputURL;
    std::int64_t originalSizeBytes;
    // The file holds exactly these bytes.
    std::int64_t compressedSizeBytes;
    // The decoded, possibly downscaled image that was encoded.
    std::int64_t outputWidth;
    std::int64_t outputHeight;
    // "jpg", "heic" or "png".
    std::string outputExtension;
    double elapsedSeconds;
    bool hadGPSInSource;
    // False also when the output could not be inspected.
    bool hasGPSInOutput;

    std::int64_t savedBytes() const noexcept { return VideoCore::savedBytes(originalSizeBytes, compressedSizeBytes); }
    double savedPercent() const noexcept { return VideoCore::savedPercent(originalSizeBytes, compressedSizeBytes); }

    friend bool operator==(const ImageCompressionResult&, const ImageCompressionResult&) = default;
};

} // namespace VideoCore
