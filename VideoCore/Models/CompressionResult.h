/*
 * Holds the sizes, timing, applied plan and GPS and creation-date facts of one finished
 * compression. savedBytes and savedPercent are derived from the two size fields, and defaulted
 * equality compares every field.
 */
#pragma once

#include "VideoCore/Models/BitratePlan.h"
#include "VideoCore/Models/Date.h"
#include "VideoCore/Models/SavedSize.h"

#include <filesystem>
#include <optional>

namespace VideoCore {

// The outcome of one video compression or conversion. The output file belongs to the caller.
struct CompressionResult {
    std::filesystem::path outputURL;
    std::int64_t originalSizeBytes;
    std::int64_t compressedSizeBytes;
    double elapsedSeconds;
    std::int64_t passesUsed;
    BitratePlan plan;
    bool hadGPSInSource;
    bool hasGPSInOutput;
    std::optional<Date> preservedCreationDate;
    bool wasPreview;

    // Computed on each call from originalSizeBytes and compressedSizeBytes, so the result follows
    // any change to either field.
    std::int64_t savedBytes() const noexcept { return VideoCore::savedBytes(originalSizeBytes, compressedSizeBytes); }
    double savedPercent() const noexcept { return VideoCore::savedPercent(originalSizeBytes, compressedSizeBytes); }

    friend bool operator==(const CompressionResult&, const CompressionResult&) = default;
};

} // namespace VideoCore
