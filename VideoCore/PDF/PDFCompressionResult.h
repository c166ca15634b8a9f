#pragma once

#include "VideoCore/Models/SavedSize.h"

#include <cstdint>
#include <filesystem>

namespace VideoCore {

// The outcome of one PDF compression. The output file belongs to the caller.
struct PDFCompressionResult {
    std::filesystem::path outputURL;
    std::int64_t originalSizeBytes;
    std::int64_t compressedSizeBytes;
    // Pages of the source document.
    int pageCount;
    double elapsedSeconds;

    std::int64_t savedBytes() const noexcept { return VideoCore::savedBytes(originalSizeBytes, compressedSizeBytes); }
    double savedPercent() const noexcept { return VideoCore::savedPercent(originalSizeBytes, compressedSizeBytes); }

    friend bool operator==(const PDFCompressionResult&, const PDFCompressionResult&) = default;
};

} // namespace VideoCore
