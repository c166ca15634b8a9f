/*
 * Mixes several audio tracks of one file into one stream of planar float frames. create asks the
 * TranscodeReader for one mix output per track and records each track's stated length;
 * copyNextSampleBuffer then pulls one frame from every track that has not ended, adds them into
 * the longest one, clips the sum and restamps it. When every track has ended after the reader
 * completed, checkLengths compares decoded sample counts with stated lengths. Failures are kept in
 * error_ instead of thrown, and once it is set every later call returns null.
 */
#include "VideoCore/Platform/FFmpeg/Compose/AudioTrackMixOutput.h"

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"
#include "VideoCore/Platform/FFmpeg/Read/FrameSample.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/FFmpeg/Read/TranscodeReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <new>
#include <utility>

namespace VideoCore {

namespace {

// The reader failed or was cancelled: it keeps its own error.
struct ReadingStopped {};

// Gives null both for a sample that is not a FrameSample and for a frame that is not planar float;
// callers treat either as a format error.
FrameSample* asFrame(std::unique_ptr<MediaSample>& sample) noexcept {
    auto* frame = dynamic_cast<FrameSample*>(sample.get());
    return frame && frame->frame()->format == AV_SAMPLE_FMT_FLTP ? frame : nullptr;
}

// Adds `addend` into `sum` (planar float, `sum` at least as long), sample by sample.
void addInto(AVFrame& sum, const AVFrame& addend) {
    // The smaller channel count bounds the loop, so channels that only `sum` has keep their own
    // values.
    const int channels = std::min(sum.ch_layout.nb_channels, addend.ch_layout.nb_channels);
    for (int c = 0; c < channels; ++c) {
        auto* to = reinterpret_cast<float*>(sum.extended_data[c]);
        const auto* from = reinterpret_cast<const float*>(addend.extended_data[c]);
        // Only the addend's length is added. Because the caller makes `sum` the longer frame, a
        // 1024-sample sum and a 300-sample last frame add into the first 300 samples, and the
        // other 724 keep the one track alone, which is the silence of the ended track.
        for (int i = 0; i < addend.nb_samples; ++i) to[i] += from[i];
    }
}

// Clipping comes after all tracks are summed: two tracks at 0.7 give 1.4, stored as 1.0.
void clipToFullScale(AVFrame& frame) {
    for (int c = 0; c < frame.ch_layout.nb_channels; ++c) {
        auto* samples = reinterpret_cast<float*>(frame.extended_data[c]);
        for (int i = 0; i < frame.nb_samples; ++i) samples[i] = std::clamp(samples[i], -1.0f, 1.0f);
    }
}

} // namespace

std::vector<AssetTrack> AudioTrackMixOutput::decodableAudioTracks(const MediaAsset& asset) {
    std::vector<AssetTrack> decodable;
    const AVFormatContext* context = asset.formatContext();
    for (const auto& track : asset.tracks(AssetTrack::MediaType::audio))
        if (avcodec_find_decoder(context->streams[track.streamIndex]->codecpar->codec_id)) decodable.push_back(track);
    return decodable;
}

std::shared_ptr<AudioTrackMixOutput> AudioTrackMixOutput::create(TranscodeReader& reader, const MediaAsset& asset,
                                                                 const std::vector<AssetTrack>& tracks, int sampleRate,
                                                                 int channels) {
    std::vector<Track> mixed;
    for (const auto& track : tracks) {
        // One output that cannot be added makes the whole mix fail with null.
        auto output = reader.addAudioMixOutput(track.streamIndex, sampleRate, channels);
        if (!output) return nullptr;
        const AVStream& stream = *asset.formatContext()->streams[track.streamIndex];
        // Seconds from the stream's duration and time base, e.g. 480000 at 1/48000 gives 10.0. An
        // unknown or non-positive duration gives 0, which checkLengths never fails on.
        const double stated = stream.duration != AV_NOPTS_VALUE && stream.duration > 0
                                  ? static_cast<double>(stream.duration) * av_q2d(stream.time_base)
                                  : 0;
        mixed.push_back({std::move(output), stated});
    }
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<AudioTrackMixOutput>(new AudioTrackMixOutput(reader, std::move(mixed), sampleRate));
}

AudioTrackMixOutput::AudioTrackMixOutput(const TranscodeReader& reader, std::vector<Track> tracks, int sampleRate)
    : reader_(reader), tracks_(std::move(tracks)), sampleRate_(sampleRate) {}

std::unique_ptr<MediaSample> AudioTrackMixOutput::nextFromTrack(Track& track) {
    if (track.ended) return nullptr;
    auto sample = track.output->copyNextSampleBuffer();
    if (!sample) {
        // Only the end of the track ends it; a failed or cancelled reader stops the whole mix.
        const auto status = reader_.status();
        // Only while reading or completed does an empty sample mean the track is done; any other
        // status throws ReadingStopped, which leaves error_ unset because the reader keeps its own
        // error.
        if (status != AssetReader::Status::reading && status != AssetReader::Status::completed)
            throw ReadingStopped{};
        track.ended = true;
        return nullptr;
    }
    auto* frame = asFrame(sample);
    if (!frame) throw PlatformError("Unexpected sample format", "AudioTrackMixOutput", AVERROR(EINVAL));
    // The running count that checkLengths sets against the stated length.
    track.samples += frame->frame()->nb_samples;
    return sample;
}

// Encoder delay and padding, or rounding, leave a track a little short of its stated length; a
// file that breaks off loses far more.
void AudioTrackMixOutput::checkLengths() {
    // The allowed shortfall is the larger of 0.5 s and 2% of the stated length: a 100 s track may
    // end 2 s short, so decoding only 97 s throws.
    constexpr double allowedShortfallSeconds = 0.5;
    constexpr double allowedShortfallShare = 0.02;
    for (const auto& track : tracks_) {
        const double decoded = static_cast<double>(track.samples) / sampleRate_;
        if (track.statedSeconds - decoded > std::max(allowedShortfallSeconds, track.statedSeconds * allowedShortfallShare))
            throw PlatformError("The file ends before its audio does: it is incomplete.", "AudioTrackMixOutput",
                                AVERROR_EOF);
    }
}

std::unique_ptr<MediaSample> AudioTrackMixOutput::copyNextSampleBuffer() noexcept {
    if (error_) return nullptr;
    try {
        std::unique_ptr<MediaSample> mixed;
        for (auto& track : tracks_) {
            // One frame per track per call keeps frame n of each track together with frame n of
            // the others.
            auto sample = nextFromTrack(track);
            if (!sample) continue;
            if (!mixed) {
                mixed = std::move(sample);
                continue;
            }
            // The longer frame (only the last frames of tracks differ) takes the sum.
            if (asFrame(sample)->frame()->nb_samples > asFrame(mixed)->frame()->nb_samples) std::swap(mixed, sample);
            AVFrame& sum = *asFrame(mixed)->frame();
            // The sum is changed in place, so a frame whose buffers are shared gets its own copy
            // first.
            ffmpeg::check(av_frame_make_writable(&sum));
            addInto(sum, *asFrame(sample)->frame());
        }
        if (!mixed) {
            // Lengths are checked only after a completed read; an ended mix otherwise just returns
            // null.
            if (reader_.status() == AssetReader::Status::completed) checkLengths();
            return nullptr;
        }
        // A single track's frame passes with its own time stamp. A mix is stamped by samples mixed
        // so far: frames of 1024 get 0, 1024, 2048.
        if (tracks_.size() > 1) {
            AVFrame& frame = *asFrame(mixed)->frame();
            ffmpeg::check(av_frame_make_writable(&frame));
            clipToFullScale(frame);
            frame.pts = samplesMixed_;
            samplesMixed_ += frame.nb_samples;
        }
        return mixed;
    } catch (const ReadingStopped&) {
    } catch (const PlatformError& failure) {
        error_ = std::make_unique<PlatformError>(failure);
    } catch (const std::bad_alloc&) {
        // An allocation failure becomes FFmpeg's out-of-memory error.
        error_ = std::make_unique<PlatformError>(ffmpeg::makeError(AVERROR(ENOMEM)));
    }
    // Every caught case returns null; error() tells a failed mix from one whose reader stopped.
    return nullptr;
}

} // namespace VideoCore
