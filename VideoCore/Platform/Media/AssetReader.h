#pragma once

#include "VideoCore/Platform/PlatformError.h"

namespace VideoCore {

// The part of a source reader that a running pass watches and, on a teardown, cancels.
class AssetReader {
public:
    enum class Status { unknown, reading, completed, failed, cancelled };

    virtual ~AssetReader() = default;

    virtual Status status() const = 0;
    // Stops reading; the status becomes cancelled unless reading had already ended.
    virtual void cancelReading() = 0;
    // Why reading failed; null unless the status is failed.
    virtual const PlatformError* error() const = 0;
};

} // namespace VideoCore
