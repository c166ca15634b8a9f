#pragma once

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"
#include "VideoCore/Platform/FFmpeg/Read/DecodedTrackOutput.h"
#include "VideoCore/Platform/FFmpeg/Read/StreamDecoder.h"
#include "VideoCore/Platform/Media/TimeRange.h"
#include "VideoCore/Platform/Media/VideoCompositionSettings.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/frame.h>
}

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace VideoCore {

// The composed frames of one video track: decoder, then one filter graph that applies the frame
// rate, the size and colour conversion in a single scaling step, and the orientation. Frames come
// out at the render size, ready for the encoder.
class VideoCompositionOutput final : public DecodedTrack {
public:
    VideoCompositionOutput(const std::filesystem::path& url, int streamIndex, const VideoCompositionSettings& settings,
                           std::optional<TimeRange> timeRange);

    void start() override;
    std::unique_ptr<MediaSample> nextSample() override;

private:
    // The graph for pictures like `first`.
    std::string filterDescription(const AVFrame& first) const;
    void buildGraph(const AVFrame& first);
    // Notes where the frame about to enter the graph ends on the source's timeline.
    void extendInputEnd(const AVFrame& frame);
    // Tells the graph that no frame follows; the last frame keeps its whole duration.
    void endInput();


    StreamDecoder decoder_;
    VideoCompositionSettings settings_;
    std::optional<TimeRange> timeRange_;
    ffmpeg::FilterGraph graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    ffmpeg::Frame decoded_;
    bool inputEnded_ = false;
    // In the decoder's time base: the time stamp of the last frame that entered the graph and the
    // end of the latest frame so far.
    std::int64_t lastInputPts_ = AV_NOPTS_VALUE;
    std::int64_t inputEnd_ = AV_NOPTS_VALUE;
};

} // namespace VideoCore
