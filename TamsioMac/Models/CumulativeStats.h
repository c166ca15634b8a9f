#pragma once

#include "TamsioMac/Models/MediaKind.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace TamsioMac {

// The lifetime statistics, kept in the preferences as a JSON object of these six keys.
struct CumulativeStats {
    std::int64_t totalFilesProcessed = 0;
    std::int64_t totalBytesSaved = 0;
    std::int64_t totalVideosProcessed = 0;
    std::int64_t totalImagesProcessed = 0;
    std::int64_t totalPDFsProcessed = 0;
    std::int64_t totalAudiosProcessed = 0;

    // Counts one finished job of `kind` that saved `savedBytes` (none when negative). A count at
    // the largest value stays there: a stored record may already be near it.
    void recordCompletion(MediaKind kind, std::int64_t savedBytes);

    bool operator==(const CumulativeStats&) const = default;
};

QByteArray encodeJSON(const CumulativeStats& stats);

// All six keys must be present and hold whole numbers; anything else fails the whole decode.
// Other keys are ignored.
std::optional<CumulativeStats> decodeCumulativeStats(const QByteArray& json);

} // namespace TamsioMac
