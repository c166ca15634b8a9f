#pragma once

#include "VideoCore/Platform/Media/AssetReaderOutput.h"

#include <memory>

namespace VideoCore {

class PassthroughReader;

// One track's samples from a PassthroughReader, handed out as stored.
class PassthroughReaderOutput : public AssetReaderOutput {
public:
    PassthroughReaderOutput(std::shared_ptr<PassthroughReader> reader, int index) noexcept
        : reader_(std::move(reader)), index_(index) {}

    std::unique_ptr<MediaSample> copyNextSampleBuffer() noexcept override;

private:
    std::shared_ptr<PassthroughReader> reader_;
    int index_;
};

} // namespace VideoCore
