#include "VideoCore/Platform/FFmpeg/Compose/VideoCompositionOutput.h"

#include "VideoCore/Platform/FFmpeg/Read/FrameSample.h"
#include "VideoCore/Support/NumberFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>

namespace VideoCore {

namespace {

// The filters that turn the scaled picture upright: where the transform sends the picture's axes
// decides between a transposition (a quarter turn, possibly mirrored) and plain flips.
std::string orientationFilters(const AffineTransform& t, bool& swapsAxes) {
    swapsAxes = std::fabs(t.b) + std::fabs(t.c) > std::fabs(t.a) + std::fabs(t.d);
    if (swapsAxes) {
        if (t.b > 0 && t.c < 0) return ",transpose=clock";
        if (t.b < 0 && t.c > 0) return ",transpose=cclock";
        if (t.b > 0 && t.c > 0) return ",transpose=cclock_flip"; // a plain transposition
        return ",transpose=clock_flip";
    }
    std::string filters;
    if (t.a < 0) filters += ",hflip";
    if (t.d < 0) filters += ",vflip";
    return filters;
}

// zscale's names for the source's colour, with BT.2020 where the stream states none.
std::string hdrInputOptions(const AVFrame& frame) {
    std::string options = frame.color_trc == AVCOL_TRC_ARIB_STD_B67 ? "tin=arib-std-b67" : "tin=smpte2084";
    options += frame.color_primaries == AVCOL_PRI_BT709 ? ":pin=709" : ":pin=2020";
    options += frame.colorspace == AVCOL_SPC_BT709 ? ":min=709" : ":min=2020_ncl";
    options += frame.color_range == AVCOL_RANGE_JPEG ? ":rin=full" : ":rin=limited";
    return options;
}

bool isHighDynamicRange(const AVFrame& frame) {
    return frame.color_trc == AVCOL_TRC_SMPTE2084 || frame.color_trc == AVCOL_TRC_ARIB_STD_B67;
}

// The colour filter's name for a Y'CbCr source that is not BT.709, or empty for one that is. An
// untagged picture is taken as BT.709 from 720 lines up and as BT.601 below, as players do.
std::string nonBT709Source(const AVFrame& frame) {
    switch (frame.colorspace) {
    case AVCOL_SPC_BT709: return {};
    case AVCOL_SPC_BT470BG: return "bt601-6-625";
    case AVCOL_SPC_SMPTE170M: return "bt601-6-525";
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return "bt2020";
    default: break;
    }
    if (frame.height >= 720) return {};
    return frame.height == 576 ? "bt601-6-625" : "bt601-6-525";
}

// Size and colour in as few full-frame passes as possible. Changing the Y'CbCr matrix inside the
// scaler takes its slow path (over three times the cost of scaling), so the scaler only resizes
// and converts the range, and a separate colour filter converts the smaller picture when the
// source is not BT.709 already. An RGB source gets the BT.709 matrix in the scaler's own
// RGB-to-Y'CbCr step.
std::string sizeAndColourFilters(const AVFrame& first, const std::string& width, const std::string& height) {
    if (isHighDynamicRange(first))
        return "zscale=" + hdrInputOptions(first) +
               ":t=linear:npl=100,format=gbrpf32le,zscale=p=709,tonemap=tonemap=hable:desat=0,zscale=w=" + width +
               ":h=" + height + ":t=709:m=709:r=limited:d=error_diffusion,format=yuv420p";
    std::string size = "scale=w=" + width + ":h=" + height;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(first.format));
    if (descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB))
        return size + ":out_color_matrix=bt709:out_range=tv,format=yuv420p";
    std::string filters = size + ":in_color_matrix=bt709:out_color_matrix=bt709:out_range=tv,format=yuv420p";
    if (auto source = nonBT709Source(first); !source.empty())
        filters += ",colorspace=all=bt709:iall=" + source + ":irange=tv:range=tv:format=yuv420p";
    return filters;
}

} // namespace

VideoCompositionOutput::VideoCompositionOutput(const std::filesystem::path& url, int streamIndex,
                                               const VideoCompositionSettings& settings,
                                               std::optional<TimeRange> timeRange)
    : decoder_(url, streamIndex), settings_(settings),
      timeRange_(timeRange), decoded_(ffmpeg::makeFrame()) {}

void VideoCompositionOutput::start() {
    if (timeRange_) decoder_.seek(timeRange_->startSeconds);
}

std::string VideoCompositionOutput::filterDescription(const AVFrame& first) const {
    bool swapsAxes = false;
    std::string orientation = orientationFilters(settings_.transform, swapsAxes);
    // Scale before turning: the turn then moves the smaller picture. A quarter turn swaps the sides.
    auto width = std::to_string(swapsAxes ? settings_.renderHeight : settings_.renderWidth);
    auto height = std::to_string(swapsAxes ? settings_.renderWidth : settings_.renderHeight);

    // The frame rate first, so frames that are dropped are never scaled. With a time range the
    // first frame falls exactly on its start.
    std::string description = "fps=fps=" + std::to_string(settings_.frameRate);
    if (timeRange_) description += ":start_time=" + formatFixed(timeRange_->startSeconds, 6);
    return description + "," + sizeAndColourFilters(first, width, height) + orientation;
}

std::unique_ptr<MediaSample> VideoCompositionOutput::nextSample() {
    for (;;) {
        if (graph_) {
            auto composed = ffmpeg::makeFrame();
            int result = av_buffersink_get_frame(sink_, composed.get());
            if (result >= 0) return std::make_unique<FrameSample>(std::move(composed), av_buffersink_get_time_base(sink_));
            if (result == AVERROR_EOF) return nullptr;
            if (result != AVERROR(EAGAIN)) throw ffmpeg::makeError(result);
        }
        if (inputEnded_) return nullptr; // a track without a single frame

        if (!decoder_.receiveFrame(decoded_.get())) {
            endInput();
            continue;
        }
        if (timeRange_ && decoded_->pts != AV_NOPTS_VALUE &&
            static_cast<double>(decoded_->pts) * av_q2d(decoder_.timeBase()) >= timeRange_->endSeconds()) {
            av_frame_unref(decoded_.get());
            endInput();
            continue;
        }
        if (!graph_) buildGraph(*decoded_);
        extendInputEnd(*decoded_);
        // The graph takes the frame's buffers over; nothing is copied.
        ffmpeg::check(av_buffersrc_add_frame(source_, decoded_.get()));
    }
}

void VideoCompositionOutput::extendInputEnd(const AVFrame& frame) {
    if (frame.pts == AV_NOPTS_VALUE) return;
    // A frame lasts as long as its packet says; without that, as long as the one before it, or
    // one period of the stream's stated rate.
    std::int64_t duration = frame.pkt_duration;
    if (duration <= 0 && lastInputPts_ != AV_NOPTS_VALUE && frame.pts > lastInputPts_)
        duration = frame.pts - lastInputPts_;
    if (duration <= 0 && decoder_.frameRate().num > 0)
        duration = av_rescale_q(1, av_inv_q(decoder_.frameRate()), decoder_.timeBase());
    lastInputPts_ = frame.pts;
    const std::int64_t end = frame.pts + std::max<std::int64_t>(duration, 0);
    if (inputEnd_ == AV_NOPTS_VALUE || end > inputEnd_) inputEnd_ = end;
}

void VideoCompositionOutput::endInput() {
    inputEnded_ = true;
    if (!graph_) return;
    // Closing the graph at the last frame's start time would make the frame-rate filter drop
    // that frame: the end is where the last frame ends, or the range's end when that is sooner.
    std::int64_t end = inputEnd_;
    if (timeRange_ && end != AV_NOPTS_VALUE) {
        const double rangeEnd = timeRange_->endSeconds() / av_q2d(decoder_.timeBase());
        if (std::isfinite(rangeEnd) && rangeEnd < static_cast<double>(end))
            end = static_cast<std::int64_t>(std::ceil(rangeEnd));
    }
    if (end == AV_NOPTS_VALUE)
        ffmpeg::check(av_buffersrc_add_frame(source_, nullptr));
    else
        ffmpeg::check(av_buffersrc_close(source_, end, 0));
}

void VideoCompositionOutput::buildGraph(const AVFrame& first) {
    graph_.reset(avfilter_graph_alloc());
    if (!graph_) throw PlatformError("Cannot allocate memory", "FFmpeg", AVERROR(ENOMEM));
    AVRational timeBase = decoder_.timeBase();
    const char* pixelFormat = av_get_pix_fmt_name(static_cast<AVPixelFormat>(first.format));
    if (!pixelFormat) throw PlatformError("The track's pictures have no known format", "FFmpeg", AVERROR_INVALIDDATA);
    std::string arguments = "video_size=" + std::to_string(first.width) + "x" + std::to_string(first.height) +
                            ":pix_fmt=" + pixelFormat + ":time_base=" + std::to_string(timeBase.num) + "/" +
                            std::to_string(timeBase.den) + ":pixel_aspect=1/1";
    ffmpeg::check(avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", arguments.c_str(),
                                               nullptr, graph_.get()));
    ffmpeg::check(avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                               graph_.get()));

    std::string description = filterDescription(first);

    ffmpeg::FilterInOut outputs(avfilter_inout_alloc());
    ffmpeg::FilterInOut inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) throw PlatformError("Cannot allocate memory", "FFmpeg", AVERROR(ENOMEM));
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source_;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink_;
    AVFilterInOut* rawInputs = inputs.release();
    AVFilterInOut* rawOutputs = outputs.release();
    int result = avfilter_graph_parse_ptr(graph_.get(), description.c_str(), &rawInputs, &rawOutputs, nullptr);
    inputs.reset(rawInputs);
    outputs.reset(rawOutputs);
    ffmpeg::check(result);
    ffmpeg::check(avfilter_graph_config(graph_.get(), nullptr));
}

} // namespace VideoCore
