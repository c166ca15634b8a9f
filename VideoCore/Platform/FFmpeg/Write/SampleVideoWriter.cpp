/*
 * Writes a QuickTime movie from drawn pictures and 16-bit PCM through FFmpeg, on the caller's
 * thread. The constructor opens the file with the mov muxer. addVideoInput and addAudioInput each
 * add one H.264 or one AAC stream, and both must come before startWriting writes the header.
 * appendVideoFrame has the painter draw a layout, converts its RGB32 canvas into a reused YUV
 * 4:2:0 frame and encodes it with the frame index as its pts. appendAudioSamples turns interleaved
 * int16 into the encoder's planar floats in a reused frame. The markFinished calls drain each
 * encoder once, and finishWriting writes the trailer and closes the file. The first error's text
 * is kept, and a failed writer ignores further appends.
 */
#include "VideoCore/Platform/FFmpeg/Write/SampleVideoWriter.h"

#include "VideoCore/Platform/FFmpeg/Encoding.h"
#include "VideoCore/Platform/FFmpeg/MetadataWriter.h"
#include "VideoCore/Platform/FFmpeg/OutputFile.h"
#include "VideoCore/Platform/FFmpeg/Write/VideoEncoderTable.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <climits>

namespace VideoCore {

namespace {

// cairo's ARGB32 is a native-endian 32-bit word, which is FFmpeg's RGB32.
constexpr AVPixelFormat canvasPixelFormat = AV_PIX_FMT_RGB32;

// The H.264 encoder for the settings' pictures, opened; empty when it cannot be.
ffmpeg::CodecContext openH264Encoder(const AVFormatContext& output, const SampleVideoWriter::VideoSettings& settings) {
    // The table supplies both the encoder name and its preset; an encoder that cannot be found
    // leaves the context empty, which addVideoInput turns into false.
    constexpr VideoEncoderChoice h264 = videoEncoderFor(VideoCodecChoice::h264);
    const AVCodec* codec = avcodec_find_encoder_by_name(std::string(h264.encoder).c_str());
    if (!codec) return nullptr;
    ffmpeg::CodecContext encoder(avcodec_alloc_context3(codec));
    if (!encoder) return nullptr;
    encoder->width = settings.width;
    encoder->height = settings.height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // With a time base of 1/fps a frame index is a pts: frame 60 at 30 fps lands at 2 s.
    encoder->time_base = {1, settings.fps};
    encoder->framerate = {settings.fps, 1};
    encoder->bit_rate = settings.averageBitRate;
    // Key frames are at most this many frames apart.
    encoder->gop_size = settings.maxKeyFrameInterval;
    // The tag matches what canvasConverter produces, so players decode the colours as they were
    // written.
    ffmpeg::tagLimitedRangeBT709(*encoder);
    // Must be settled before avcodec_open2, because the encoder reads its flags when it opens.
    ffmpeg::useGlobalHeaderIfNeeded(output, *encoder);
    av_opt_set(encoder->priv_data, "preset", std::string(h264.preset).c_str(), 0);
    av_opt_set(encoder->priv_data, "profile", "high", 0);
    // Any open failure, whether of the codec or of its options, yields the same empty context.
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return nullptr;
    return encoder;
}

// Converts the canvas's full-range RGB to the limited-range BT.709 the stream is tagged with.
ffmpeg::SwsContextPtr canvasConverter(int width, int height) {
    // Source and destination sizes are equal, so only the pixel format and colour space change.
    ffmpeg::SwsContextPtr converter(sws_getContext(width, height, canvasPixelFormat, width, height,
                                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    // Source table default with full range (1), destination BT.709 with limited range (0);
    // brightness 0, and contrast and saturation of 1.0 in 16.16 fixed point.
    if (converter)
        sws_setColorspaceDetails(converter.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                 sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    return converter;
}

// The picture each frame is converted into before it is encoded; empty when out of memory.
ffmpeg::Frame pictureFrame(int width, int height) {
    // Allocated once per input and reused for every picture.
    ffmpeg::Frame frame(av_frame_alloc());
    if (!frame) return nullptr;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    ffmpeg::tagLimitedRangeBT709(*frame);
    // Alignment 0 lets FFmpeg choose the line padding.
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    return frame;
}

// The movie's stream for `encoder`'s packets, with a quarter turn for players to apply on display
// when `rotatePortrait90` (the coded frames keep their size); nullptr when it cannot be added.
AVStream* addVideoStream(AVFormatContext& output, const AVCodecContext& encoder, bool rotatePortrait90) {
    AVStream* stream = avformat_new_stream(&output, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, &encoder) < 0) return nullptr;
    stream->time_base = encoder.time_base;
    stream->avg_frame_rate = encoder.framerate;
    // The display matrix is a 3×3 grid of 32-bit values stored as stream side data; the pixels are
    // not rotated.
    if (rotatePortrait90) {
        auto* matrix = reinterpret_cast<std::int32_t*>(
            av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
        if (!matrix) return nullptr;
        av_display_rotation_set(matrix, 90);
    }
    return stream;
}

} // namespace

struct SampleVideoWriter::State {
    ffmpeg::OutputFormatContext output;
    ffmpeg::Packet packet = ffmpeg::makePacket();

    ffmpeg::CodecContext videoEncoder;
    AVStream* videoStream = nullptr;
    std::unique_ptr<SampleFramePainter> canvas;
    ffmpeg::SwsContextPtr converter;
    ffmpeg::Frame videoFrame;
    bool videoFinished = false;

    ffmpeg::CodecContext audioEncoder;
    AVStream* audioStream = nullptr;
    ffmpeg::Frame audioFrame;
    bool audioFinished = false;

    bool started = false;
    bool failed = false;
    // Holds only the first failure's text; later failures keep failed set but do not overwrite it.
    std::optional<std::string> error;

    // Returns false so callers can return its result directly.
    bool fail(int code) {
        failed = true;
        if (!error) error = ffmpeg::errorText(code);
        return false;
    }

    // Sends one frame (or, with nullptr, the end of the stream) and writes every packet it yields.
    bool encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame) {
        int result = ffmpeg::encodeFrame(encoder, *stream, packet.get(), frame, [this](AVPacket* ready) {
            return av_interleaved_write_frame(output.get(), ready);
        });
        return result < 0 ? fail(result) : true;
    }
};

SampleVideoWriter::SampleVideoWriter(const std::filesystem::path& url) : state_(std::make_unique<State>()) {
    // The file is opened at once, before any stream or header; check throws PlatformError when it
    // cannot be.
    state_->output = ffmpeg::makeFileOutput("mov", url);
    ffmpeg::check(ffmpeg::openOutputFile(state_->output.get(), url));
}

SampleVideoWriter::~SampleVideoWriter() = default;

void SampleVideoWriter::setMetadata(const std::vector<MetadataItem>& items) {
    writeMetadataItems(state_->output.get(), items);
}

bool SampleVideoWriter::addVideoInput(const VideoSettings& settings, std::unique_ptr<SampleFramePainter> painter) {
    State& s = *state_;
    // Accepts one video input only, only before writing starts, and only with a painter.
    if (s.started || s.videoEncoder || !painter) return false;
    if (settings.width <= 0 || settings.height <= 0 || settings.fps <= 0) return false;
    ffmpeg::CodecContext encoder = openH264Encoder(*s.output, settings);
    if (!encoder) return false;
    // The converter and frame are built before the stream is added, so a failure here adds no
    // stream to the output.
    s.converter = canvasConverter(settings.width, settings.height);
    s.videoFrame = pictureFrame(settings.width, settings.height);
    if (!s.converter || !s.videoFrame) return false;
    s.videoStream = addVideoStream(*s.output, *encoder, settings.rotatePortrait90);
    if (!s.videoStream) return false;
    s.canvas = std::move(painter);
    // Stored last; a set videoEncoder is what the append and finish calls test to see whether
    // there is video.
    s.videoEncoder = std::move(encoder);
    return true;
}

bool SampleVideoWriter::addAudioInput(const AudioSettings& settings) {
    State& s = *state_;
    // Accepts one audio input only, before writing starts, with at least one channel and a
    // positive rate.
    if (s.started || s.audioEncoder || settings.channels < 1 || settings.sampleRate <= 0) return false;
    ffmpeg::CodecContext encoder;
    try {
        // The thrown error is turned into false, matching addVideoInput's failures.
        encoder = ffmpeg::openAACEncoder(*s.output, settings.sampleRate, settings.channels, settings.bitRate);
    } catch (const PlatformError&) {
        return false;
    }

    s.audioFrame.reset(av_frame_alloc());
    if (!s.audioFrame) return false;
    s.audioFrame->format = encoder->sample_fmt;
    s.audioFrame->sample_rate = encoder->sample_rate;
    // Sizes the buffer for one full encoder frame; appendAudioSamples lowers nb_samples for
    // shorter chunks.
    s.audioFrame->nb_samples = encoder->frame_size;
    if (av_channel_layout_copy(&s.audioFrame->ch_layout, &encoder->ch_layout) < 0 ||
        av_frame_get_buffer(s.audioFrame.get(), 0) < 0)
        return false;

    AVStream* stream = avformat_new_stream(s.output.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0) return false;
    stream->time_base = encoder->time_base;
    s.audioStream = stream;
    s.audioEncoder = std::move(encoder);
    return true;
}

// Callers must pass chunks of at most this many frames; 0 without an audio input.
int SampleVideoWriter::audioChunkFrames() const {
    return state_->audioEncoder ? state_->audioEncoder->frame_size : 0;
}

bool SampleVideoWriter::startWriting() {
    State& s = *state_;
    if (s.started || s.failed) return false;
    AVDictionary* options = nullptr;
    addMetadataMuxerOptions(&options);
    int result = avformat_write_header(s.output.get(), &options);
    // The header consumes the options it knows; what remains is freed here, whether the header
    // succeeded or not.
    ffmpeg::Dictionary unusedOptions(options);
    if (result < 0) return s.fail(result);
    s.started = true;
    return true;
}

void SampleVideoWriter::appendVideoFrame(std::int64_t frameIndex, const SampleFrameLayout& layout) {
    State& s = *state_;
    // Nothing happens before startWriting, after a failure, without video, or once the video has
    // finished.
    if (!s.started || s.failed || !s.videoEncoder || s.videoFinished) return;
    s.canvas->draw(layout);
    // The encoder may still hold the previous picture; this gives us a buffer of our own if so.
    if (int result = av_frame_make_writable(s.videoFrame.get()); result < 0) {
        s.fail(result);
        return;
    }
    // The canvas is one packed plane, so a single pointer and stride describe it.
    const std::uint8_t* const source[1] = {s.canvas->pixels()};
    const int sourceStride[1] = {s.canvas->stride()};
    // Converts every row of the picture in one slice starting at row 0.
    sws_scale(s.converter.get(), source, sourceStride, 0, s.videoEncoder->height, s.videoFrame->data,
              s.videoFrame->linesize);
    // The index is used unchanged: index 90 at 30 fps is shown at 3 s.
    s.videoFrame->pts = frameIndex;
    s.encode(s.videoEncoder.get(), s.videoStream, s.videoFrame.get());
}

void SampleVideoWriter::appendAudioSamples(std::int64_t startFrame, std::span<const std::int16_t> interleaved) {
    State& s = *state_;
    if (!s.started || s.failed || !s.audioEncoder || s.audioFinished) return;
    AVFrame* frame = s.audioFrame.get();
    const int channels = s.audioEncoder->ch_layout.nb_channels;
    // Example: 2048 values with 2 channels give 1024 frames; values left over after the last whole
    // frame are dropped.
    const auto frames = interleaved.size() / static_cast<std::size_t>(channels);
    if (frames == 0) return;
    // A chunk longer than the encoder's frame size cannot fit the reused buffer, so it fails the
    // writer.
    if (frames > static_cast<std::size_t>(s.audioEncoder->frame_size)) {
        s.fail(AVERROR(EINVAL));
        return;
    }
    if (int result = av_frame_make_writable(frame); result < 0) {
        s.fail(result);
        return;
    }
    frame->nb_samples = static_cast<int>(frames);
    // 16-bit interleaved to the encoder's planar floats, as a resampler would scale them.
    for (int channel = 0; channel < channels; ++channel) {
        auto* plane = reinterpret_cast<float*>(frame->extended_data[channel]);
        const std::int16_t* sample = interleaved.data() + channel;
        // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0.
        for (std::size_t i = 0; i < frames; ++i, sample += channels) plane[i] = *sample / 32768.0f;
    }
    // startFrame becomes the stamp unchanged, so it must already count in the encoder's time base.
    frame->pts = startFrame;
    s.encode(s.audioEncoder.get(), s.audioStream, frame);
}

void SampleVideoWriter::markVideoFinished() {
    State& s = *state_;
    if (!s.started || s.videoFinished || !s.videoEncoder) return;
    s.videoFinished = true;
    // Marked finished even after a failure; the drain is skipped because nothing more is written.
    if (!s.failed) s.encode(s.videoEncoder.get(), s.videoStream, nullptr);
}

void SampleVideoWriter::markAudioFinished() {
    State& s = *state_;
    if (!s.started || s.audioFinished || !s.audioEncoder) return;
    s.audioFinished = true;
    if (!s.failed) s.encode(s.audioEncoder.get(), s.audioStream, nullptr);
}

bool SampleVideoWriter::finishWriting() {
    State& s = *state_;
    if (!s.started) return false;
    // Each stream is drained at most once, since the finished flags make repeated calls do
    // nothing.
    markVideoFinished();
    markAudioFinished();
    // A failed drain or an earlier failure leaves the file without its trailer.
    if (s.failed) return false;
    if (int result = av_write_trailer(s.output.get()); result < 0) return s.fail(result);
    // Closing flushes the last buffered bytes; a full disk shows up here.
    if (int result = ffmpeg::closeOutputFile(s.output.get()); result < 0) return s.fail(result);
    return true;
}

bool SampleVideoWriter::hasFailed() const { return state_->failed; }

const std::optional<std::string>& SampleVideoWriter::error() const { return state_->error; }

} // namespace VideoCore
