/*
 * Deleters for the owning pointers of FFmpeg objects, each calling FFmpeg's matching free
 * function, plus makeFrame and makePacket, which throw on failed allocation. makeError turns an
 * FFmpeg error code into a PlatformError carrying FFmpeg's text, and check throws it for any
 * negative result.
 */
#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace VideoCore::ffmpeg {

void InputFormatContextDeleter::operator()(AVFormatContext* context) const noexcept {
    // The custom I/O context is read before closing, because avformat_close_input frees the format
    // context and clears the pointer.
    AVIOContext* custom = context && (context->flags & AVFMT_FLAG_CUSTOM_IO) ? context->pb : nullptr;
    avformat_close_input(&context);
    releaseCustomInput(custom);
}

void OutputFormatContextDeleter::operator()(AVFormatContext* context) const noexcept {
    if (!context) return;
    // Custom output goes to closeOutputFile; otherwise an opened I/O context is closed unless the
    // muxer writes no file of its own.
    if (context->flags & AVFMT_FLAG_CUSTOM_IO) closeOutputFile(context);
    else if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
    avformat_free_context(context);
}

void CodecContextDeleter::operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
void CodecParametersDeleter::operator()(AVCodecParameters* parameters) const noexcept {
    avcodec_parameters_free(&parameters);
}
void FrameDeleter::operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
void PacketDeleter::operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
void SwrContextDeleter::operator()(SwrContext* context) const noexcept { swr_free(&context); }
void SwsContextDeleter::operator()(SwsContext* context) const noexcept { sws_freeContext(context); }
void FilterGraphDeleter::operator()(AVFilterGraph* graph) const noexcept { avfilter_graph_free(&graph); }
void FilterInOutDeleter::operator()(AVFilterInOut* inOut) const noexcept { avfilter_inout_free(&inOut); }
// Unlike most of these, av_audio_fifo_free takes the pointer itself rather than its address.
void AudioFifoDeleter::operator()(AVAudioFifo* fifo) const noexcept { av_audio_fifo_free(fifo); }
void DictionaryDeleter::operator()(AVDictionary* dictionary) const noexcept { av_dict_free(&dictionary); }

Frame makeFrame() {
    Frame frame(av_frame_alloc());
    if (!frame) throw makeError(AVERROR(ENOMEM));
    return frame;
}

Packet makePacket() {
    Packet packet(av_packet_alloc());
    if (!packet) throw makeError(AVERROR(ENOMEM));
    return packet;
}

std::string errorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    // A code FFmpeg cannot describe still gets a message naming the number.
    if (av_strerror(code, buffer, sizeof buffer) < 0) return "Unknown error " + std::to_string(code);
    return buffer;
}

PlatformError makeError(int code) { return PlatformError(errorText(code), "FFmpeg", code); }

int check(int result) {
    // Non-negative results pass back unchanged, so callers can use them as counts.
    if (result < 0) throw makeError(result);
    return result;
}

} // namespace VideoCore::ffmpeg
