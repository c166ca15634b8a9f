#pragma once

#include "VideoCore/BitrateSolver/TargetBitrateSolver.h"
#include "VideoCore/Engine/TranscodePassParameters.h"
#include "VideoCore/Metadata/VideoMetadataInspector.h"
#include "VideoCore/Models/CompressionRequest.h"
#include "VideoCore/Models/CompressionResult.h"
#include "VideoCore/Models/LosslessMetadataScrubResult.h"
#include "VideoCore/Models/VideoInspection.h"
#include "VideoCore/Platform/FileAttributes.h"
#include "VideoCore/Platform/Task.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

namespace VideoCore {

struct AssetTrack;

// The video engine's public entry: a plain value that holds only a stateless inspector and solver.
class HardwareVideoCompressor {
public:
    VideoInspection inspect(const std::filesystem::path& url) const;

    BitratePlan previewPlan(const VideoInspection& inspection, const CompressionRequest& request) const;

    CompressionResult compress(const std::filesystem::path& sourceURL, const CompressionRequest& request,
                               const ProgressCallback& onProgress = {},
                               const CancellationToken& cancellation = CancellationToken()) const;

    CompressionResult convertToMP4(const std::filesystem::path& sourceURL, MetadataPolicy policy,
                                   VideoCodecChoice fallbackCodec, const ProgressCallback& onProgress = {},
                                   const CancellationToken& cancellation = CancellationToken()) const;

    LosslessMetadataScrubResult stripMetadataLosslessly(const std::filesystem::path& sourceURL, MetadataPolicy policy,
                                                        const CancellationToken& cancellation = CancellationToken()) const;

    // Routines the passes share. None of them fails: each maps every problem to a fixed answer.
    static std::int64_t detectAudioChannelCount(const AssetTrack& track);
    static bool isBackgroundInterruption(const std::exception& error);
    static std::string detailedError(const std::exception* error);
    // The platform's own size routine, under the compressor's name for it.
    static constexpr auto& fileSize = VideoCore::fileSize;

    VideoMetadataInspector inspector;
    TargetBitrateSolver solver;

private:
    // One transcode pass into a new file in the temporary directory, which belongs to the caller
    // on success; on failure or cancellation the pass deletes what it wrote.
    std::filesystem::path executeTranscodePipeline(const TranscodePassParameters& parameters,
                                                   const ProgressCallback& onProgress,
                                                   const CancellationToken& cancellation) const;
};

} // namespace VideoCore
