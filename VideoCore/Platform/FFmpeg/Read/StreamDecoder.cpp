#include "VideoCore/Platform/FFmpeg/Read/StreamDecoder.h"

#include "VideoCore/Platform/FFmpeg/LocalInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>

namespace VideoCore {

namespace {

bool lacksStreamParameters(const AVCodecParameters& parameters) {
    if (parameters.codec_id == AV_CODEC_ID_NONE) return true;
    if (parameters.codec_type == AVMEDIA_TYPE_VIDEO) return parameters.width <= 0 || parameters.height <= 0;
    return parameters.sample_rate <= 0 || parameters.ch_layout.nb_channels <= 0;
}

} // namespace

StreamDecoder::StreamDecoder(const std::filesystem::path& url, int streamIndex)
    : input_(ffmpeg::openLocalInput(url)), packet_(ffmpeg::makePacket()) {
    if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= input_->nb_streams)
        throw PlatformError("The track is not in the file", "FFmpeg", AVERROR_STREAM_NOT_FOUND);
    for (unsigned i = 0; i < input_->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex) input_->streams[i]->discard = AVDISCARD_ALL;
    stream_ = input_->streams[streamIndex];
    // Containers with a full header (MOV, MP4) describe the stream already; only probe the others.
    if (lacksStreamParameters(*stream_->codecpar))
        ffmpeg::check(ffmpeg::retryingTransient([&] { return avformat_find_stream_info(input_.get(), nullptr); }));

    const AVCodec* codec = avcodec_find_decoder(stream_->codecpar->codec_id);
    if (!codec) throw PlatformError("No decoder for the track's format", "FFmpeg", AVERROR_DECODER_NOT_FOUND);
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_) throw PlatformError("Cannot allocate memory", "FFmpeg", AVERROR(ENOMEM));
    ffmpeg::check(avcodec_parameters_to_context(decoder_.get(), stream_->codecpar));
    decoder_->pkt_timebase = stream_->time_base;
    decoder_->thread_count = 0; // one per core, as the command-line tools do
    ffmpeg::check(avcodec_open2(decoder_.get(), codec, nullptr));
}

void StreamDecoder::seek(double seconds) {
    if (!(seconds > 0)) return;
    auto timestamp = static_cast<std::int64_t>(std::floor(seconds / av_q2d(stream_->time_base)));
    ffmpeg::check(av_seek_frame(input_.get(), stream_->index, timestamp, AVSEEK_FLAG_BACKWARD));
    avcodec_flush_buffers(decoder_.get());
}

bool StreamDecoder::receiveFrame(AVFrame* frame) {
    for (;;) {
        int result = avcodec_receive_frame(decoder_.get(), frame);
        if (result >= 0) {
            frame->pts = frame->best_effort_timestamp;
            return true;
        }
        if (result == AVERROR_EOF) return false;
        if (result != AVERROR(EAGAIN)) throw ffmpeg::makeError(result);
        // The decoder needs more input before its next frame; each round sends a packet or the
        // end of the stream, so the loop ends with the file.
        sendNextPacket();
    }
}

void StreamDecoder::sendNextPacket() {
    if (flushed_) throw PlatformError("The decoder stopped before its end", "FFmpeg", AVERROR_BUG);
    for (;;) {
        int result = ffmpeg::retryingTransient([&] { return av_read_frame(input_.get(), packet_.get()); });
        if (result == AVERROR_EOF) {
            flushed_ = true;
            ffmpeg::check(avcodec_send_packet(decoder_.get(), nullptr));
            return;
        }
        ffmpeg::check(result);
        if (packet_->stream_index != stream_->index) {
            av_packet_unref(packet_.get());
            continue;
        }
        // A packet cut short by the end of the file: the file is truncated, not finished.
        if (packet_->flags & AV_PKT_FLAG_CORRUPT) {
            av_packet_unref(packet_.get());
            throw PlatformError("The file ends in the middle of its media data", "FFmpeg", AVERROR_INVALIDDATA);
        }
        // The decoder has just asked for input, so it takes this packet: EAGAIN here is an error.
        result = avcodec_send_packet(decoder_.get(), packet_.get());
        av_packet_unref(packet_.get());
        ffmpeg::check(result);
        return;
    }
}

} // namespace VideoCore
