/*
 * Helpers for writing a file: makeFileOutput creates the muxer context, useGlobalHeaderIfNeeded
 * and tagLimitedRangeBT709 prepare an encoder or frame, openAACEncoder opens the audio encoder,
 * and encodeFrame drains the encoder's packets into a write callback. The first and fourth throw
 * PlatformError through check and makeError; encodeFrame instead returns negative codes.
 */
#include "VideoCore/Platform/FFmpeg/Encoding.h"

#include "VideoCore/Platform/FFmpeg/FileLocator.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>

namespace VideoCore::ffmpeg {

OutputFormatContext makeFileOutput(std::string_view muxer, const std::filesystem::path& path) {
    const std::string name(muxer);
    const std::string locator = fileLocator(path);
    AVFormatContext* context = nullptr;
    // On failure check throws while `context` is still null, so nothing is left to free.
    check(avformat_alloc_output_context2(&context, nullptr, name.c_str(), locator.c_str()));
    // Owned from here on, so the context is freed if a later step throws.
    OutputFormatContext output(context);
    output->flags |= AVFMT_FLAG_BITEXACT;
    return output;
}

void useGlobalHeaderIfNeeded(const AVFormatContext& output, AVCodecContext& encoder) {
    if (output.oformat->flags & AVFMT_GLOBALHEADER) encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
}

namespace {

// AVCodecContext and AVFrame name these four fields alike, so one template tags both.
template <typename Picture>
void tagBT709(Picture& picture) {
    picture.color_range = AVCOL_RANGE_MPEG;
    picture.color_primaries = AVCOL_PRI_BT709;
    picture.color_trc = AVCOL_TRC_BT709;
    picture.colorspace = AVCOL_SPC_BT709;
}

} // namespace

void tagLimitedRangeBT709(AVCodecContext& encoder) { tagBT709(encoder); }
void tagLimitedRangeBT709(AVFrame& frame) { tagBT709(frame); }

CodecContext openAACEncoder(const AVFormatContext& output, int sampleRate, int channels, std::int64_t bitRate) {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) throw makeError(AVERROR_ENCODER_NOT_FOUND);
    CodecContext encoder(avcodec_alloc_context3(codec));
    if (!encoder) throw makeError(AVERROR(ENOMEM));
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = sampleRate;
    av_channel_layout_default(&encoder->ch_layout, channels);
    encoder->bit_rate = bitRate;
    // One tick per sample, so the encoder's time stamps count samples.
    encoder->time_base = AVRational{1, sampleRate};
    useGlobalHeaderIfNeeded(output, *encoder);
    check(avcodec_open2(encoder.get(), codec, nullptr));
    return encoder;
}

int encodeFrame(AVCodecContext* encoder, const AVStream& stream, AVPacket* packet, const AVFrame* frame,
                const std::function<int(AVPacket*)>& write) {
    // After the end of the stream the encoder has nothing more to give; that is no failure.
    if (int result = avcodec_send_frame(encoder, frame); result < 0 && result != AVERROR_EOF) return result;
    for (;;) {
        int result = avcodec_receive_packet(encoder, packet);
        // EAGAIN means the encoder needs more input and EOF that it has been drained; both end the
        // call as a success.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
        if (result < 0) return result;
        packet->stream_index = stream.index;
        // From one sample per tick to the muxer's base, e.g. 1024 at 1/48000 becomes 1920 at
        // 1/90000.
        av_packet_rescale_ts(packet, encoder->time_base, stream.time_base);
        if (result = write(packet); result < 0) return result;
    }
}

} // namespace VideoCore::ffmpeg
