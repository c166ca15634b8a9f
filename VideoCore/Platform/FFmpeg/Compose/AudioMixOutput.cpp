/*
 * Decodes one audio stream into planar-float frames at a fixed rate and channel count. fill
 * decodes until the FIFO holds a frame's worth, passing each frame to resample, whose resampler
 * configureResampler rebuilds whenever the source format changes. nextSample cuts up to
 * samplesPerFrame samples off the FIFO, stamped by a sample counter starting at the first decoded
 * time or the range start. A time range is kept by seeking in start, dropping converted samples
 * before its start and ending output at its end.
 */
#include "VideoCore/Platform/FFmpeg/Compose/AudioMixOutput.h"

#include "VideoCore/Platform/FFmpeg/Read/FrameSample.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <cmath>

namespace VideoCore {

namespace {

constexpr AVSampleFormat mixFormat = AV_SAMPLE_FMT_FLTP;

} // namespace

AudioMixOutput::AudioMixOutput(const std::filesystem::path& url, int streamIndex, int sampleRate, int channels,
                               std::optional<TimeRange> timeRange)
    : decoder_(url, streamIndex), sampleRate_(sampleRate),
      timeRange_(timeRange), decoded_(ffmpeg::makeFrame()), scratch_(ffmpeg::makeFrame()) {
    av_channel_layout_default(&layout_, channels);
    // The FIFO starts at four frames; av_audio_fifo_write grows it when more arrive.
    fifo_.reset(av_audio_fifo_alloc(mixFormat, channels, samplesPerFrame * 4));
    if (!fifo_) throw PlatformError("Cannot allocate memory", "FFmpeg", AVERROR(ENOMEM));
    // The range end in output samples, e.g. 2.5 s at 48000 Hz is 120000.
    if (timeRange_) endPts_ = std::llround(timeRange_->endSeconds() * sampleRate_);
}

AudioMixOutput::~AudioMixOutput() {
    av_channel_layout_uninit(&layout_);
    av_channel_layout_uninit(&resamplerLayout_);
}

void AudioMixOutput::start() {
    if (timeRange_) decoder_.seek(timeRange_->startSeconds);
}

std::unique_ptr<MediaSample> AudioMixOutput::nextSample() {
    fill();
    // Still unset means no frame was ever decoded, so the track has no samples.
    if (!nextPts_) return nullptr;
    std::int64_t count = std::min(av_audio_fifo_size(fifo_.get()), samplesPerFrame);
    // Example: nextPts_ 119500 and end 120000 with 1024 buffered give a last frame of 500 samples;
    // after it count is 0 and the track ends.
    if (endPts_) count = std::min(count, std::max<std::int64_t>(0, *endPts_ - *nextPts_));
    if (count <= 0) return nullptr;

    auto frame = ffmpeg::makeFrame();
    frame->nb_samples = static_cast<int>(count);
    frame->format = mixFormat;
    frame->sample_rate = sampleRate_;
    ffmpeg::check(av_channel_layout_copy(&frame->ch_layout, &layout_));
    ffmpeg::check(av_frame_get_buffer(frame.get(), 0));
    // The FIFO held at least count samples, so a short read means its bookkeeping broke.
    if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->extended_data), frame->nb_samples) !=
        frame->nb_samples)
        throw PlatformError("The sample buffer ran dry", "FFmpeg", AVERROR_BUG);
    frame->pts = *nextPts_;
    *nextPts_ += count;
    return std::make_unique<FrameSample>(std::move(frame), AVRational{1, sampleRate_});
}

void AudioMixOutput::fill() {
    while (!inputEnded_ && av_audio_fifo_size(fifo_.get()) < samplesPerFrame) {
        // Decoding stops once buffered samples already reach the range end, so nothing past it is
        // decoded.
        if (endPts_ && nextPts_ && *nextPts_ + av_audio_fifo_size(fifo_.get()) >= *endPts_) return;
        if (!decoder_.receiveFrame(decoded_.get())) {
            inputEnded_ = true;
            // Passing null flushes the resampler so the samples it buffers reach the FIFO.
            resample(nullptr); // what the resampler still holds
            return;
        }
        if (!nextPts_) {
            std::int64_t first = decoded_->pts == AV_NOPTS_VALUE
                                     ? 0
                                     : av_rescale_q(decoded_->pts, decoder_.timeBase(), AVRational{1, sampleRate_});
            nextPts_ = first;
            if (timeRange_) {
                std::int64_t start = std::llround(timeRange_->startSeconds * sampleRate_);
                // Example at 48000 Hz: a range start of 1 s is 48000; a first frame at 47000 sets
                // 1000 samples to skip and nextPts_ to 48000.
                if (first < start) samplesToSkip_ = start - first;
                nextPts_ = std::max(first, start);
            }
        }
        resample(decoded_.get());
        av_frame_unref(decoded_.get());
    }
}

void AudioMixOutput::resample(const AVFrame* frame) {
    if (frame) configureResampler(*frame);
    if (!resampler_) return;
    // An upper bound on this call's output: the new input plus what the resampler holds back.
    int capacity = swr_get_out_samples(resampler_.get(), frame ? frame->nb_samples : 0);
    if (capacity <= 0) return;
    // scratch_ only grows, so a buffer of the largest size seen is reused.
    if (scratch_->nb_samples < capacity) {
        av_frame_unref(scratch_.get());
        scratch_->nb_samples = capacity;
        scratch_->format = mixFormat;
        ffmpeg::check(av_channel_layout_copy(&scratch_->ch_layout, &layout_));
        ffmpeg::check(av_frame_get_buffer(scratch_.get(), 0));
    }
    int converted = ffmpeg::check(swr_convert(resampler_.get(), scratch_->extended_data, capacity,
                                              frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                              frame ? frame->nb_samples : 0));
    // Skipping counts output samples after conversion and may span several frames.
    std::int64_t skipped = std::min<std::int64_t>(samplesToSkip_, converted);
    samplesToSkip_ -= skipped;
    if (converted - skipped <= 0) return;
    std::array<void*, AV_NUM_DATA_POINTERS> planes{};
    for (int channel = 0; channel < layout_.nb_channels && channel < AV_NUM_DATA_POINTERS; ++channel)
        planes[channel] = scratch_->extended_data[channel] + skipped * static_cast<std::int64_t>(sizeof(float));
    if (av_audio_fifo_write(fifo_.get(), planes.data(), static_cast<int>(converted - skipped)) < converted - skipped)
        throw PlatformError("Cannot allocate memory", "FFmpeg", AVERROR(ENOMEM));
}

void AudioMixOutput::configureResampler(const AVFrame& frame) {
    AVChannelLayout source{};
    // A layout of unknown order or without channels is replaced by the default for its count, at
    // least one channel.
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0)
        av_channel_layout_default(&source, std::max(frame.ch_layout.nb_channels, 1));
    else
        ffmpeg::check(av_channel_layout_copy(&source, &frame.ch_layout));
    bool same = resampler_ && resamplerFormat_ == frame.format && resamplerRate_ == frame.sample_rate &&
                av_channel_layout_compare(&resamplerLayout_, &source) == 0;
    if (same) {
        // The copy is freed, since the current resampler keeps its own.
        av_channel_layout_uninit(&source);
        return;
    }
    // A track whose format changes midway gets a new resampler; the few samples the old one held
    // back are dropped.
    SwrContext* raw = nullptr;
    int result = swr_alloc_set_opts2(&raw, &layout_, mixFormat, sampleRate_, &source,
                                     static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
    resampler_.reset(raw);
    if (result >= 0) result = swr_init(resampler_.get());
    av_channel_layout_uninit(&resamplerLayout_);
    resamplerLayout_ = source; // takes over what `source` owns
    resamplerFormat_ = frame.format;
    resamplerRate_ = frame.sample_rate;
    // The failed resampler is dropped before throwing, so the next frame builds a new one instead
    // of matching it.
    if (result < 0) {
        resampler_.reset();
        throw ffmpeg::makeError(result);
    }
}

} // namespace VideoCore
