/*
 * Forwards each call to the writer together with this input's number; every input keeps its writer
 * alive through a shared pointer.
 */
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughWriterInput.h"

#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughWriter.h"

namespace VideoCore {

bool PassthroughWriterInput::isReadyForMoreMediaData() const { return writer_->isReadyForMoreMediaData(index_); }

bool PassthroughWriterInput::append(MediaSample& sample) noexcept {
    // Other sample kinds are refused with false; a passthrough sample is moved from, so its packet
    // goes to the writer even when the append fails.
    auto* passthrough = dynamic_cast<PassthroughSample*>(&sample);
    if (!passthrough) return false;
    return writer_->append(index_, std::move(*passthrough));
}

void PassthroughWriterInput::markAsFinished() { writer_->markAsFinished(index_); }

void PassthroughWriterInput::requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue,
                                                      std::function<void()> block) {
    writer_->requestMediaDataWhenReady(index_, queue, std::move(block));
}

} // namespace VideoCore

namespace VideoCore {

void PassthroughWriterInput::setTransform(const AffineTransform& transform) { writer_->setTransform(index_, transform); }

} // namespace VideoCore
