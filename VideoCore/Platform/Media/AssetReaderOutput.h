#pragma once

#include "VideoCore/Platform/Media/MediaSample.h"

#include <memory>

namespace VideoCore {

// The samples of one source track, in presentation order.
class AssetReaderOutput {
public:
    virtual ~AssetReaderOutput() = default;

    // The next sample, or null at the end of the track, when reading has failed (the reader's
    // status tells which) or when reading was cancelled. Failures are reported, never thrown.
    virtual std::unique_ptr<MediaSample> copyNextSampleBuffer() noexcept = 0;
};

} // namespace VideoCore
