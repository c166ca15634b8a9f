#pragma once

#include "VideoCore/Models/Date.h"
#include "VideoCore/Models/MetadataPolicy.h"
#include "VideoCore/Models/VideoInspection.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace VideoCore {

// What a finished output is found to carry, for the result that reports it.
struct OutputInspection {
    std::optional<VideoInspection> written; // absent when the output could not be inspected
    std::optional<Date> preservedCreationDate;

    bool hasGPS() const noexcept { return written && written->hasGPS; }
};

// Inspects a finished output, which is the job's output even when that fails, and picks the
// creation date its result reports: the one the output carries, else `standIn`.
OutputInspection inspectOutput(const std::function<VideoInspection(const std::filesystem::path&)>& inspect,
                               const std::filesystem::path& outputURL, std::optional<Date> standIn);

// The source's creation date, which stands in for one the output lacks unless the policy strips
// every private detail.
std::optional<Date> sourceCreationDateKept(const VideoInspection& source, MetadataPolicy policy);

} // namespace VideoCore
