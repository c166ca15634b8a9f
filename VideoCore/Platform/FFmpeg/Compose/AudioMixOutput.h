#pragma once

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"
#include "VideoCore/Platform/FFmpeg/Read/DecodedTrackOutput.h"
#include "VideoCore/Platform/FFmpeg/Read/StreamDecoder.h"
#include "VideoCore/Platform/Media/TimeRange.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <memory>
#include <optional>

namespace VideoCore {

// The sound of one audio track, resampled to the asked rate and channel count and cut into frames
// of the AAC frame size (planar float, the encoder's own format, so nothing is converted twice).
// Time stamps count samples from the track's first one; a time range is cut to the sample.
class AudioMixOutput final : public DecodedTrack {
public:
    static constexpr int samplesPerFrame = 1024;

    AudioMixOutput(const std::filesystem::path& url, int streamIndex, int sampleRate, int channels,
                   std::optional<TimeRange> timeRange);
    ~AudioMixOutput() override;
    AudioMixOutput(const AudioMixOutput&) = delete;
    AudioMixOutput& operator=(const AudioMixOutput&) = delete;

    void start() override;
    std::unique_ptr<MediaSample> nextSample() override;

private:
    // Decodes and resamples until the FIFO holds a frame's worth, or the track has ended.
    void fill();
    void resample(const AVFrame* frame);
    void configureResampler(const AVFrame& frame);

    StreamDecoder decoder_;
    int sampleRate_;
    AVChannelLayout layout_{};
    std::optional<TimeRange> timeRange_;
    ffmpeg::SwrContextPtr resampler_;
    int resamplerFormat_ = -1;
    int resamplerRate_ = 0;
    AVChannelLayout resamplerLayout_{};
    ffmpeg::AudioFifo fifo_;
    ffmpeg::Frame decoded_;
    ffmpeg::Frame scratch_; // resampled samples on their way into the FIFO, reused
    std::optional<std::int64_t> nextPts_;         // of the FIFO's first sample, in 1/sampleRate
    std::int64_t samplesToSkip_ = 0;              // before the range's start
    std::optional<std::int64_t> endPts_;          // the range's end, in 1/sampleRate
    bool inputEnded_ = false;
};

} // namespace VideoCore
