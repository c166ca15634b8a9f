/*
 * Moves a reader sample into a heap MediaSample for the generic output interface.
 */
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughReaderOutput.h"

#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughReader.h"

#include <new>

namespace VideoCore {

std::unique_ptr<MediaSample> PassthroughReaderOutput::copyNextSampleBuffer() noexcept {
    auto sample = reader_->copyNextSample(index_);
    if (!sample) return nullptr;
    // If allocation fails, nothrow new yields nullptr, the same result as end of track, and the
    // method stays noexcept.
    return std::unique_ptr<MediaSample>(new (std::nothrow) PassthroughSample(std::move(*sample)));
}

} // namespace VideoCore
