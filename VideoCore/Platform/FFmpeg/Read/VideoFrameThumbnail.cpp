/*
 * Decodes one video frame at or just after a time and returns it as an RGBA image fitted within a
 * maximum size, turned as the track is displayed. A StreamDecoder of its own seeks the track,
 * frameAt decodes forward to the wanted frame, and scaledToRGBA converts it with swscale using the
 * frame's Y'CbCr matrix and range.
 */
#include "VideoCore/Platform/FFmpeg/Read/VideoFrameThumbnail.h"

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"
#include "VideoCore/Platform/FFmpeg/Read/StreamDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace VideoCore {

namespace {

// swscale's coefficient table for the frame's Y'CbCr matrix. An untagged picture is taken as
// BT.709 from 720 lines up and as BT.601 below, as players do.
const int* yCbCrCoefficients(const AVFrame& frame) {
    switch (frame.colorspace) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    // Tagged matrices that swscale has tables for are used as tagged.
    case AVCOL_SPC_BT2020_CL: return sws_getCoefficients(frame.colorspace);
    // A 1920x1080 untagged frame gets BT.709, a 640x480 one BT.601.
    default: return sws_getCoefficients(frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    }
}

// Decodes forward from the key frame before `seconds` and keeps the first frame at or after it.
ffmpeg::Frame frameAt(StreamDecoder& decoder, double seconds) {
    decoder.seek(seconds);
    auto kept = ffmpeg::makeFrame();
    auto next = ffmpeg::makeFrame();
    bool haveFrame = false;
    double timeBase = av_q2d(decoder.timeBase());
    while (decoder.receiveFrame(next.get())) {
        // kept always holds the latest frame, so a stream that ends before `seconds` yields its
        // last frame.
        av_frame_unref(kept.get());
        av_frame_move_ref(kept.get(), next.get());
        haveFrame = true;
        // A frame without a time stamp cannot be placed and is taken as found.
        if (kept->pts == AV_NOPTS_VALUE || static_cast<double>(kept->pts) * timeBase >= seconds) break;
    }
    // Thrown when decoding gives no frame at all after the seek.
    if (!haveFrame) throw PlatformError("The track holds no frame", "FFmpeg", AVERROR_INVALIDDATA);
    return kept;
}

RGBAImage scaledToRGBA(const AVFrame& frame, int maxPixelSize) {
    PixelSize size = fittedPixelSize(frame.width, frame.height, maxPixelSize);
    ffmpeg::SwsContextPtr scaler(sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                                size.width, size.height, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr,
                                                nullptr, nullptr));
    if (!scaler) throw PlatformError("The track's pictures cannot be converted", "FFmpeg", AVERROR(EINVAL));
    // The source is full range only when tagged JPEG range; the output is full range, with
    // brightness 0 and contrast and saturation 1 << 16, which is 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(scaler.get(), yCbCrCoefficients(frame), frame.color_range == AVCOL_RANGE_JPEG,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);

    RGBAImage image(size.width, size.height);
    // RGBA is one packed plane; the unused plane slots stay null.
    std::uint8_t* planes[4] = {image.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {image.bytesPerRow(), 0, 0, 0};
    // check throws if swscale returns a negative error.
    ffmpeg::check(sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides));
    return image;
}

} // namespace

RGBAImage decodeVideoFrameThumbnail(const std::filesystem::path& url, const AssetTrack& track, double seconds,
                                    int maxPixelSize) {
    StreamDecoder decoder(url, track.streamIndex);
    ffmpeg::Frame frame = frameAt(decoder, seconds);
    // The picture is scaled first, then turned by the track's preferred transform.
    return turnedAsDisplayed(scaledToRGBA(*frame, maxPixelSize), track.preferredTransform);
}

} // namespace VideoCore
