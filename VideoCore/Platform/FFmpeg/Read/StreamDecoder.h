#pragma once

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>

namespace VideoCore {

// Demuxes one stream of a file with a demuxer of its own (the file's other streams are skipped)
// and decodes it. Each reader output has one, so tracks never wait on each other's packets.
// The path is opened as a local file, as MediaAsset opens it. Every failure is a PlatformError; a
// file that ends early or a damaged packet is a failure, never an early end of the track.
class StreamDecoder {
public:
    StreamDecoder(const std::filesystem::path& url, int streamIndex);

    // Positions reading at or before `seconds` on the stream's timeline.
    void seek(double seconds);

    // The next decoded frame, its pts the best-effort time stamp in timeBase(); false at the end.
    bool receiveFrame(AVFrame* frame);

    AVRational timeBase() const noexcept { return stream_->time_base; }
    // The stream's stated frame rate; 0/1 when it states none.
    AVRational frameRate() const noexcept {
        return stream_->avg_frame_rate.num > 0 ? stream_->avg_frame_rate : stream_->r_frame_rate;
    }
    const AVCodecContext& decoder() const noexcept { return *decoder_; }

private:
    void sendNextPacket();

    ffmpeg::InputFormatContext input_;
    AVStream* stream_ = nullptr;
    ffmpeg::CodecContext decoder_;
    ffmpeg::Packet packet_;
    bool flushed_ = false;
};

} // namespace VideoCore
