#pragma once

#include "VideoCore/Platform/Media/MediaSample.h"

#include <functional>
#include <memory>

namespace VideoCore {

class SerialQueue;

// One track of an output being written.
class AssetWriterInput {
public:
    virtual ~AssetWriterInput() = default;

    // False while the input cannot take a sample now (its track runs ahead of the others, it is
    // finished, or the writer is not writing).
    virtual bool isReadyForMoreMediaData() const = 0;

    // Writes one sample, taking its data. A sample that cannot be written fails the writer (its
    // status becomes failed and its error tells why) and append returns false, so a lost sample
    // never leaves a silently shortened track. False also when the writer is no longer writing.
    // Failures are reported, never thrown.
    virtual bool append(MediaSample& sample) noexcept = 0;

    // No more samples will come for this track.
    virtual void markAsFinished() = 0;

    // Schedules `block` on `queue` whenever the input becomes ready for more data, until it is
    // finished, and once more when the writer stops writing (fails or is cancelled) while the
    // block waits, so that it learns of it. The input keeps the queue only weakly.
    virtual void requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue, std::function<void()> block) = 0;
};

} // namespace VideoCore
