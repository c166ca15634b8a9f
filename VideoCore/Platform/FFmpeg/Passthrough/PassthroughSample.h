#pragma once

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"
#include "VideoCore/Platform/Media/MediaSample.h"

#include <cstddef>
#include <memory>

namespace VideoCore {

// One compressed sample on its way from a PassthroughReader to a PassthroughWriter, exactly as the
// source stored it. It owns its packet and only ever moves: the bytes are never copied.
class PassthroughSample : public MediaSample {
public:
    PassthroughSample(PassthroughSample&&) noexcept = default;
    PassthroughSample& operator=(PassthroughSample&&) noexcept = default;
    ~PassthroughSample() override = default;

    // The presentation time stamp in seconds; NaN when the source gave none.
    double presentationTimeSeconds() const noexcept override;
    std::size_t sizeBytes() const noexcept;

private:
    friend class PassthroughReader;
    friend class PassthroughWriter;

    // Takes `packet`; its time stamps count in units of timeBaseNumerator/timeBaseDenominator s.
    PassthroughSample(AVPacket* packet, int timeBaseNumerator, int timeBaseDenominator) noexcept
        : packet_(packet), timeBaseNumerator_(timeBaseNumerator), timeBaseDenominator_(timeBaseDenominator) {}

    ffmpeg::Packet packet_;
    int timeBaseNumerator_;
    int timeBaseDenominator_;
};

} // namespace VideoCore
