#pragma once

#include "VideoCore/Platform/DecodedTrackOutput.h"
#include "VideoCore/Platform/FFmpegRAII.h"
#include "VideoCore/Platform/ReaderState.h"
#include "VideoCore/Platform/StreamDecoder.h"
#include "VideoCore/Platform/TimeRange.h"
#include "VideoCore/Platform/VideoCompositionSettings.h"

#include <memory>
#include <optional>
#include <string>

namespace VideoCore {

// The composed frames of one video track: decoder, then one filter graph that applies the frame
// rate, the size and colour conversion in a single scaling step, and the orientation. Frames come
// out at the render size, ready for the encoder.
class VideoCompositionOutput : public DecodedTrackOutput {
public:
    VideoCompositionOutput(std::shared_ptr<ReaderState> state, const std::filesystem::path& url,
                           int streamIndex, const VideoCompositionSettings& settings,
                           std::optional<TimeRange> timeRange);

    void start() override;

private:
    // The graph for pictures like `first`.
    std::string filterDescription(const AVFrame& first) const;
    std::unique_ptr<MediaSample> nextSample() override;
    void buildGraph(const AVFrame& first);

    StreamDecoder decoder_;
    VideoCompositionSettings settings_;
    std::optional<TimeRange> timeRange_;
    ffmpeg::FilterGraph graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    ffmpeg::Frame decoded_;
    bool inputEnded_ = false;
};

} // namespace VideoCore
