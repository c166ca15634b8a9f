#pragma once

#include "VideoCore/Platform/Media/AffineTransform.h"
#include "VideoCore/Platform/Media/AssetWriterInput.h"

#include <memory>

namespace VideoCore {

class PassthroughWriter;

// One track of a PassthroughWriter; takes PassthroughSamples only.
class PassthroughWriterInput : public AssetWriterInput {
public:
    PassthroughWriterInput(std::shared_ptr<PassthroughWriter> writer, int index) noexcept
        : writer_(std::move(writer)), index_(index) {}

    bool isReadyForMoreMediaData() const override;
    bool append(MediaSample& sample) noexcept override;
    void markAsFinished() override;
    void requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue, std::function<void()> block) override;

    // How players turn the track's pictures; set before writing starts.
    void setTransform(const AffineTransform& transform);

private:
    std::shared_ptr<PassthroughWriter> writer_;
    int index_;
};

} // namespace VideoCore
