/*
 * Encodes audio to AAC at 48 kHz and muxes it with the muxer FFmpeg names "ipod". The constructor
 * builds muxer, encoder and stream; startWriting opens the file and writes the header, moving the
 * status to writing; append encodes frames and muxes every ready packet; finishWriting flushes the
 * encoder and writes the trailer. All state lives in one shared State, where failures are recorded
 * as the failed status plus an error instead of being thrown from append or finishWriting.
 */
#include "VideoCore/Platform/AudioFileWriter.h"

#include "VideoCore/Platform/FFmpegRAII.h"
#include "VideoCore/Platform/FrameSample.h"
#include "VideoCore/Platform/LibraryLogging.h"
#include "VideoCore/Platform/OutputFile.h"
#include "VideoCore/Platform/SerialQueue.h"

#include <atomic>
#include <cerrno>

namespace VideoCore {

namespace {
constexpr int sampleRate = 48'000;
} // namespace

struct AudioFileWriter::State {
    std::filesystem::path outputURL;
    ffmpeg::OutputFormatContext muxer;
    ffmpeg::CodecContext encoder;
    AVStream* stream = nullptr;
    ffmpeg::Packet packet = ffmpeg::makePacket();

    std::atomic<Status> status{Status::unknown};
    std::unique_ptr<PlatformError> error;
    std::atomic<bool> finished{false};
    // Every sample sent so far: it is the next frame's pts, and it decides whether finishing
    // counts as completed.
    std::int64_t samplesAppended = 0;

    // The error is stored before the status changes, so error() finds it once the status reads
    // failed.
    void fail(PlatformError failure) {
        error = std::make_unique<PlatformError>(std::move(failure));
        status = Status::failed;
    }

    // Writes every packet the encoder has ready.
    void writeEncodedPackets() {
        for (;;) {
            int result = avcodec_receive_packet(encoder.get(), packet.get());
            // EAGAIN means the encoder wants more input and EOF that it is drained after the
            // flush; neither is a failure.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
            ffmpeg::check(result);
            packet->stream_index = stream->index;
            // The muxer may choose its own stream time base when the header is written, so packets
            // are converted from the encoder's 1/48000.
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            ffmpeg::check(av_interleaved_write_frame(muxer.get(), packet.get()));
        }
    }
};

AudioFileWriter::AudioFileWriter(std::filesystem::path outputURL, int channelCount, std::int64_t bitRateBps)
    : state_(std::make_shared<State>()) {
    silenceLibraryLogging();
    State& s = *state_;
    s.outputURL = std::move(outputURL);

    AVFormatContext* rawMuxer = nullptr;
    ffmpeg::check(avformat_alloc_output_context2(&rawMuxer, av_guess_format("ipod", nullptr, nullptr), nullptr,
                                                 s.outputURL.c_str()));
    s.muxer.reset(rawMuxer);
    // Bit-exact mode keeps varying metadata out of the file, so equal input yields equal bytes.
    s.muxer->flags |= AVFMT_FLAG_BITEXACT;

    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) throw ffmpeg::makeError(AVERROR_ENCODER_NOT_FOUND);
    s.encoder.reset(avcodec_alloc_context3(codec));
    if (!s.encoder) throw ffmpeg::makeError(AVERROR(ENOMEM));
    // FFmpeg's own AAC encoder takes planar float, so appended frames must already be in that
    // format.
    s.encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    s.encoder->sample_rate = sampleRate;
    av_channel_layout_default(&s.encoder->ch_layout, channelCount);
    s.encoder->bit_rate = bitRateBps;
    s.encoder->time_base = {1, sampleRate};
    // This container keeps the codec setup in its header, so the encoder must emit it once rather
    // than in each packet.
    if (s.muxer->oformat->flags & AVFMT_GLOBALHEADER) s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ffmpeg::check(avcodec_open2(s.encoder.get(), codec, nullptr));

    s.stream = avformat_new_stream(s.muxer.get(), nullptr);
    if (!s.stream) throw ffmpeg::makeError(AVERROR(ENOMEM));
    ffmpeg::check(avcodec_parameters_from_context(s.stream->codecpar, s.encoder.get()));
    s.stream->time_base = s.encoder->time_base;
}

AudioFileWriter::~AudioFileWriter() = default;

bool AudioFileWriter::startWriting() {
    State& s = *state_;
    int result = ffmpeg::openOutputFile(s.muxer.get(), s.outputURL);
    // The header is written only if the file opened; either failure becomes the stored error and
    // the failed status.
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
    // Any status other than writing (never started, failed, cancelled or finished) skips the
    // flush.
    if (s.status != Status::writing) return;
    try {
        // A null frame puts the encoder into flushing, so the drain that follows collects its last
        // packets.
        ffmpeg::check(avcodec_send_frame(s.encoder.get(), nullptr));
        s.writeEncodedPackets();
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
    Status writing = Status::writing;
    // Only writing can become cancelled, so a failed or completed outcome is never overwritten.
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
    // Only a FrameSample carries an AVFrame; any other kind fails the writer with EINVAL.
    auto* buffer = dynamic_cast<FrameSample*>(&sample);
    if (!buffer) {
        s.fail(ffmpeg::makeError(AVERROR(EINVAL)));
        return false;
    }
    try {
        // The output's time starts at zero and runs on without gaps, whatever the source's stamps.
        AVFrame* frame = buffer->frame();
        // Example: three frames of 1024 samples get pts 0, 1024 and 2048, in units of 1/48000 s.
        frame->pts = s.samplesAppended;
        ffmpeg::check(avcodec_send_frame(s.encoder.get(), frame));
        s.samplesAppended += frame->nb_samples;
        s.writeEncodedPackets();
    } catch (const PlatformError& failure) {
        s.fail(failure);
        return false;
    }
    return true;
}

void AudioFileWriter::markAsFinished() { state_->finished = true; }

// The one input is never held back behind another track, so a block once started runs until the
// input is finished or fails: scheduling it once is all it needs.
void AudioFileWriter::requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue, std::function<void()> block) {
    queue->async(std::move(block));
}

} // namespace VideoCore
