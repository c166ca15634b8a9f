#pragma once

#include "VideoCore/Platform/PlatformError.h"

namespace VideoCore {

// The part of an output writer that a running pass watches and, on a teardown, cancels.
class AssetWriter {
public:
    enum class Status { unknown, writing, completed, failed, cancelled };

    virtual ~AssetWriter() = default;

    virtual Status status() const = 0;
    // Abandons the output; the status becomes cancelled unless writing had already ended.
    virtual void cancelWriting() = 0;
    // Why writing failed; null unless the status is failed.
    virtual const PlatformError* error() const = 0;
};

} // namespace VideoCore
