#pragma once

#include "VideoCore/BitrateSolver/TargetBitrateSolver.h"
#include "VideoCore/Engine/TranscodePassParameters.h"
#include "VideoCore/Models/CompressionRequest.h"
#include "VideoCore/Models/CompressionResult.h"
#include "VideoCore/Models/VideoInspection.h"
#include "VideoCore/Platform/Media/TimeRange.h"
#include "VideoCore/Support/Task.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>

namespace VideoCore {

// The course of one compress job: inspect, plan, optional preview slice, a first pass through the
// retry ladder, a refining second pass when a target size was missed, the reject rule, progress
// and the result. The inspection and the pass are handed in, so the course can be followed with
// stand-ins as well as with real files.
class CompressOrchestrator {
public:
    using Inspect = std::function<VideoInspection(const std::filesystem::path& url)>;
    // Runs one pass and returns its complete output, which then belongs to the job. On failure or
    // cancellation the pass has deleted whatever it wrote.
    using RunPass = std::function<std::filesystem::path(const TranscodePassParameters& parameters,
                                                        const ProgressCallback& onProgress,
                                                        const CancellationToken& cancellation)>;
    using FileSize = std::function<std::int64_t(const std::filesystem::path& url)>;

    static constexpr double firstPassShareOfTargetSizeJob = 0.85;
    static constexpr double previewTimescale = 600;

    CompressOrchestrator(Inspect inspect, RunPass runPass, FileSize fileSize,
                         TargetBitrateSolver solver = TargetBitrateSolver());

    CompressionResult compress(const std::filesystem::path& sourceURL, const CompressionRequest& request,
                               const ProgressCallback& onProgress, const CancellationToken& cancellation) const;

    // The centred slice of a preview: absent unless the window is above 0 and shorter than the video.
    static std::optional<TimeRange> previewRange(double durationSeconds, std::optional<double> windowSeconds);

    // A pass attempted up to three times, with less metadata and then less sound after failures.
    std::filesystem::path runWithRetries(TranscodePassParameters parameters, const ProgressCallback& onProgress,
                                         const CancellationToken& cancellation) const;

private:
    // A pass's complete output that the job holds, with the plan that made it.
    struct PassOutput {
        std::filesystem::path url;
        std::int64_t bytes;
        BitratePlan plan;
        std::int64_t passesUsed;
    };

    // The first pass: over the preview slice when there is one, else the whole video.
    PassOutput runFirstPass(const std::filesystem::path& sourceURL, const VideoInspection& inspection,
                            const BitratePlan& plan, const CompressionRequest& request,
                            const ProgressCallback& onProgress, const CancellationToken& cancellation) const;
    // A second pass at a refined rate after `first` missed its target size; of the two outputs the
    // smaller one stays and the other is deleted.
    PassOutput keepSmallerOfSecondPass(const std::filesystem::path& sourceURL, const VideoInspection& inspection,
                                       MetadataPolicy policy, PassOutput first, const ProgressCallback& onProgress,
                                       const CancellationToken& cancellation) const;
    // The result of the kept output, with what inspecting it tells (it may fail without failing the job).
    CompressionResult describeResult(const VideoInspection& inspection, MetadataPolicy policy, PassOutput kept,
                                     bool isPreview, std::chrono::system_clock::time_point startTime) const;

    // Rethrows a cancellation or a background interruption at once, as the ladder requires.
    static void stopOnCancellationOrInterruption(const std::exception_ptr& error);

    Inspect inspect_;
    RunPass runPass_;
    FileSize fileSize_;
    TargetBitrateSolver solver_;
};

} // namespace VideoCore
