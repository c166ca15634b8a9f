#pragma once

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

struct AVStream;

namespace VideoCore::ffmpeg {

// A muxer of kind `muxer` ("mp4", "mov", "ipod", ...) for the file at `path`, writing no "encoder"
// tag and no wall-clock time, so the same input always gives the same file. The file itself is
// opened later, by openOutputFile. Throws PlatformError.
OutputFormatContext makeFileOutput(std::string_view muxer, const std::filesystem::path& path);

// Asks `encoder` for its codec headers apart from the packets when `output`'s container stores them
// so (MP4 and QuickTime do).
void useGlobalHeaderIfNeeded(const AVFormatContext& output, AVCodecContext& encoder);

// Tags pictures as limited-range BT.709, which every picture the engine encodes is.
void tagLimitedRangeBT709(AVCodecContext& encoder);
void tagLimitedRangeBT709(AVFrame& frame);

// FFmpeg's own AAC encoder, opened for planar float samples at `sampleRate` with `channels`
// channels, its time base one sample, ready for a stream of `output`. Throws PlatformError.
CodecContext openAACEncoder(const AVFormatContext& output, int sampleRate, int channels, std::int64_t bitRate);

// Sends `frame` to `encoder` (nullptr ends the stream) and passes every packet the encoder has
// ready to `write`, its stream index and times set for `stream`. `write` takes the packet's
// reference and returns 0 or a negative code that ends the loop. Returns 0, the encoder's error
// code or the one `write` returned.
int encodeFrame(AVCodecContext* encoder, const AVStream& stream, AVPacket* packet, const AVFrame* frame,
                const std::function<int(AVPacket*)>& write);

} // namespace VideoCore::ffmpeg
