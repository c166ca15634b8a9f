#pragma once

#include "VideoCore/Models/Date.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace VideoCore {

// The outcome of rewriting a video's metadata without re-encoding.
struct LosslessMetadataScrubResult {
    std::filesystem::path outputURL;
    std::int64_t originalSizeBytes;
    std::int64_t outputSizeBytes;
    bool hadGPSInSource;
    bool hasGPSInOutput;
    std::optional<Date> preservedCreationDate;

    friend bool operator==(const LosslessMetadataScrubResult&, const LosslessMetadataScrubResult&) = default;
};

} // namespace VideoCore
