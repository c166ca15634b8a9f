/*
 * Encodes audio frames to AAC and muxes them into one MPEG-4 audio file through FFmpeg. The
 * constructor builds the muxer, the encoder and the stream but touches no file. startWriting opens
 * the file and writes the header, append restamps and encodes each FrameSample, and finishWriting
 * drains the encoder, writes the trailer and closes the file. Every call works on one shared State
 * whose atomic status gates them. A failure stores its error and sets the status to failed, and
 * error() reports it only while the status is failed.
 */
#include "VideoCore/Platform/FFmpeg/Write/AudioFileWriter.h"

#include "VideoCore/Platform/FFmpeg/Encoding.h"
#include "VideoCore/Platform/FFmpeg/FFmpegLogging.h"
#include "VideoCore/Platform/FFmpeg/OutputFile.h"
#include "VideoCore/Platform/FFmpeg/Read/FrameSample.h"
#include "VideoCore/Support/SerialQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <atomic>
#include <cerrno>

namespace VideoCore {

namespace {
// Passed to the encoder as its rate; append hands frames over without resampling, so they must
// already be at this rate.
constexpr int sampleRate = 48'000;
} // namespace

struct AudioFileWriter::State {
    std::filesystem::path outputURL;
    ffmpeg::OutputFormatContext muxer;
    ffmpeg::CodecContext encoder;
    AVStream* stream = nullptr;
    ffmpeg::Packet packet = ffmpeg::makePacket();

    // Atomic so status(), cancelWriting and isReadyForMoreMediaData can read and change it without
    // a lock.
    std::atomic<Status> status{Status::unknown};
    std::unique_ptr<PlatformError> error;
    std::atomic<bool> finished{false};
    // Counts samples encoded so far; it is each next frame's pts and decides between completed and
    // failed at the end.
    std::int64_t samplesAppended = 0;

    // Each failure replaces the stored error, so the latest one is what error() returns.
    void fail(PlatformError failure) {
        error = std::make_unique<PlatformError>(std::move(failure));
        status = Status::failed;
    }

    // Sends `frame` (nullptr: the end) and writes every packet the encoder has ready.
    void encode(const AVFrame* frame) {
        // check throws PlatformError on a negative result; every caller catches it and turns it
        // into fail.
        ffmpeg::check(ffmpeg::encodeFrame(encoder.get(), *stream, packet.get(), frame, [this](AVPacket* ready) {
            return av_interleaved_write_frame(muxer.get(), ready);
        }));
    }
};

AudioFileWriter::AudioFileWriter(std::filesystem::path outputURL, int channelCount, std::int64_t bitRateBps)
    : state_(std::make_shared<State>()) {
    silenceFFmpegLogging();
    State& s = *state_;
    s.outputURL = std::move(outputURL);

    // Only the muxer context is made here; the file itself is opened in startWriting.
    s.muxer = ffmpeg::makeFileOutput("ipod", s.outputURL);
    s.encoder = ffmpeg::openAACEncoder(*s.muxer, sampleRate, channelCount, bitRateBps);

    // Added after the encoder is open so that the stream's parameters are copied from the opened
    // encoder.
    s.stream = avformat_new_stream(s.muxer.get(), nullptr);
    if (!s.stream) throw ffmpeg::makeError(AVERROR(ENOMEM));
    ffmpeg::check(avcodec_parameters_from_context(s.stream->codecpar, s.encoder.get()));
    s.stream->time_base = s.encoder->time_base;
}

AudioFileWriter::~AudioFileWriter() = default;

bool AudioFileWriter::startWriting() {
    State& s = *state_;
    // The header is written only when the open succeeded; either failure ends up as the same
    // failed status.
    int result = ffmpeg::openOutputFile(s.muxer.get(), s.outputURL);
    if (result >= 0) result = avformat_write_header(s.muxer.get(), nullptr);
    if (result < 0) {
        s.fail(ffmpeg::makeError(result));
        return false;
    }
    s.status = Status::writing;
    return true;
}

void AudioFileWriter::finishWriting() {
    State& s = *state_;
    // A writer that was cancelled, has failed or never started is left as it is.
    if (s.status != Status::writing) return;
    try {
        // A null frame tells the encoder the stream has ended, so it returns the packets it still
        // holds.
        s.encode(nullptr);
        ffmpeg::check(av_write_trailer(s.muxer.get()));
        ffmpeg::check(ffmpeg::closeOutputFile(s.muxer.get()));
    } catch (const PlatformError& failure) {
        s.fail(failure);
        return;
    }
    // A file without a single sample is no finished recording.
    s.status = s.samplesAppended > 0 ? Status::completed : Status::failed;
}

AssetWriter::Status AudioFileWriter::status() const { return state_->status; }

void AudioFileWriter::cancelWriting() {
    // Only a writing status turns into cancelled; failed or completed stays as it is.
    Status writing = Status::writing;
    state_->status.compare_exchange_strong(writing, Status::cancelled);
}

const PlatformError* AudioFileWriter::error() const {
    return state_->status == Status::failed ? state_->error.get() : nullptr;
}

bool AudioFileWriter::isReadyForMoreMediaData() const {
    return state_->status == Status::writing && !state_->finished;
}

bool AudioFileWriter::append(MediaSample& sample) noexcept {
    State& s = *state_;
    if (!isReadyForMoreMediaData()) return false;
    // Any other kind of sample fails the whole writer with EINVAL rather than being skipped.
    auto* buffer = dynamic_cast<FrameSample*>(&sample);
    if (!buffer) {
        s.fail(ffmpeg::makeError(AVERROR(EINVAL)));
        return false;
    }
    try {
        // The output's time starts at zero and runs on without gaps, whatever the source's stamps.
        AVFrame* frame = buffer->frame();
        // With frames of 1024 samples the stamps run 0, 1024, 2048, whatever the frames carried.
        frame->pts = s.samplesAppended;
        s.encode(frame);
        // Advanced only after the encode succeeded, so a frame that failed adds nothing.
        s.samplesAppended += frame->nb_samples;
    } catch (const PlatformError& failure) {
        s.fail(failure);
        return false;
    }
    return true;
}

// Only stops further appends; the encoder is drained in finishWriting.
void AudioFileWriter::markAsFinished() { state_->finished = true; }

// The one input is never held back behind another track, so a block once started runs until the
// input is finished or fails: scheduling it once is all it needs.
void AudioFileWriter::requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue, std::function<void()> block) {
    queue->async(std::move(block));
}

} // namespace VideoCore
