#pragma once

// Owners for every FFmpeg handle, so that error paths never leak. The library's structs are only
// declared here and the deleters are defined in FFmpegRAII.cpp, so a header that holds a handle
// does not bring FFmpeg's headers with it.

#include "VideoCore/Platform/PlatformError.h"

#include <memory>
#include <string>

struct AVAudioFifo;
struct AVCodecContext;
struct AVCodecParameters;
struct AVDictionary;
struct AVFilterGraph;
struct AVFilterInOut;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace VideoCore::ffmpeg {

// Frees the custom I/O context through which an input reads its source (see LocalInput.h).
void releaseCustomInput(AVIOContext* io) noexcept;
// Flushes and closes an output opened with openOutputFile (OutputFile.h); returns the first
// write or close error as a negative code, or 0.
int closeOutputFile(AVFormatContext* context) noexcept;

// Closes the demuxer and the I/O context of our own it reads through.
struct InputFormatContextDeleter {
    void operator()(AVFormatContext* context) const noexcept;
};
// Closes the file, then frees the muxer.
struct OutputFormatContextDeleter {
    void operator()(AVFormatContext* context) const noexcept;
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const noexcept;
};
struct CodecParametersDeleter {
    void operator()(AVCodecParameters* parameters) const noexcept;
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const noexcept;
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const noexcept;
};
struct SwrContextDeleter {
    void operator()(SwrContext* context) const noexcept;
};
struct SwsContextDeleter {
    void operator()(SwsContext* context) const noexcept;
};
struct FilterGraphDeleter {
    void operator()(AVFilterGraph* graph) const noexcept;
};
struct FilterInOutDeleter {
    void operator()(AVFilterInOut* inOut) const noexcept;
};
struct AudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const noexcept;
};
struct DictionaryDeleter {
    void operator()(AVDictionary* dictionary) const noexcept;
};

using InputFormatContext = std::unique_ptr<AVFormatContext, InputFormatContextDeleter>;
using OutputFormatContext = std::unique_ptr<AVFormatContext, OutputFormatContextDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using CodecParameters = std::unique_ptr<AVCodecParameters, CodecParametersDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using FilterGraph = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using FilterInOut = std::unique_ptr<AVFilterInOut, FilterInOutDeleter>;
using AudioFifo = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;
using Dictionary = std::unique_ptr<AVDictionary, DictionaryDeleter>;

// New, blank frames and packets; each throws PlatformError when memory runs out.
Frame makeFrame();
Packet makePacket();

// av_strerror's text for an FFmpeg error code.
std::string errorText(int code);

PlatformError makeError(int code);

// Throws a PlatformError for a negative FFmpeg result; returns non-negative results unchanged.
int check(int result);

} // namespace VideoCore::ffmpeg
