#pragma once

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"
#include "VideoCore/Platform/Media/MediaSample.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cmath>
#include <limits>

namespace VideoCore {

// A decoded (and, for video, composed) frame on its way from a reader output to an encoder.
// The encoder takes the frame's buffers by reference, so a frame is never copied.
class FrameSample : public MediaSample {
public:
    FrameSample(ffmpeg::Frame frame, AVRational timeBase) : frame_(std::move(frame)), timeBase_(timeBase) {}

    double presentationTimeSeconds() const override {
        if (frame_->pts == AV_NOPTS_VALUE) return std::numeric_limits<double>::quiet_NaN();
        return static_cast<double>(frame_->pts) * av_q2d(timeBase_);
    }

    AVFrame* frame() const noexcept { return frame_.get(); }
    AVRational timeBase() const noexcept { return timeBase_; }

private:
    ffmpeg::Frame frame_;
    AVRational timeBase_;
};

} // namespace VideoCore
