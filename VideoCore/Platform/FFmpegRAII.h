#pragma once

// Owners for every FFmpeg handle, so that error paths never leak. Only platform sources include
// this header (and with it FFmpeg's own).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "VideoCore/Platform/PlatformError.h"

namespace VideoCore::ffmpeg {

// Frees the custom I/O context through which an input reads its source (see LocalInput.h).
void releaseCustomInput(AVIOContext* io) noexcept;

struct InputFormatContextDeleter {
    void operator()(AVFormatContext* context) const noexcept {
        AVIOContext* custom = context && (context->flags & AVFMT_FLAG_CUSTOM_IO) ? context->pb : nullptr;
        avformat_close_input(&context);
        releaseCustomInput(custom);
    }
};
// Flushes and closes an output opened with openOutputFile (OutputFile.h); returns the first
// write or close error as a negative code, or 0.
int closeOutputFile(AVFormatContext* context) noexcept;

struct OutputFormatContextDeleter {
    void operator()(AVFormatContext* context) const noexcept {
        if (!context) return;
        if (context->flags & AVFMT_FLAG_CUSTOM_IO) closeOutputFile(context);
        else if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
};
struct SwrContextDeleter {
    void operator()(SwrContext* context) const noexcept { swr_free(&context); }
};
struct SwsContextDeleter {
    void operator()(SwsContext* context) const noexcept { sws_freeContext(context); }
};
struct FilterGraphDeleter {
    void operator()(AVFilterGraph* graph) const noexcept { avfilter_graph_free(&graph); }
};
struct FilterInOutDeleter {
    void operator()(AVFilterInOut* inOut) const noexcept { avfilter_inout_free(&inOut); }
};
struct AudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const noexcept { av_audio_fifo_free(fifo); }
};
struct DictionaryDeleter {
    void operator()(AVDictionary* dictionary) const noexcept { av_dict_free(&dictionary); }
};

using InputFormatContext = std::unique_ptr<AVFormatContext, InputFormatContextDeleter>;
using OutputFormatContext = std::unique_ptr<AVFormatContext, OutputFormatContextDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using FilterGraph = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using FilterInOut = std::unique_ptr<AVFilterInOut, FilterInOutDeleter>;
using AudioFifo = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;
using Dictionary = std::unique_ptr<AVDictionary, DictionaryDeleter>;

inline Frame makeFrame() {
    Frame frame(av_frame_alloc());
    if (!frame) throw PlatformError("Cannot allocate memory", "FFmpeg", AVERROR(ENOMEM));
    return frame;
}

inline Packet makePacket() {
    Packet packet(av_packet_alloc());
    if (!packet) throw PlatformError("Cannot allocate memory", "FFmpeg", AVERROR(ENOMEM));
    return packet;
}

// av_strerror's text for an FFmpeg error code.
inline std::string errorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, buffer, sizeof buffer) < 0) return "Unknown error " + std::to_string(code);
    return buffer;
}

inline PlatformError makeError(int code) { return PlatformError(errorText(code), "FFmpeg", code); }

// Throws a PlatformError for a negative FFmpeg result; returns non-negative results unchanged.
inline int check(int result) {
    if (result < 0) throw makeError(result);
    return result;
}

} // namespace VideoCore::ffmpeg
