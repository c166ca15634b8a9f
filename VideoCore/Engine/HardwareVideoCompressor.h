#pragma once

#include "VideoCore/BitrateSolver/TargetBitrateSolver.h"
#include "VideoCore/Engine/TranscodePassParameters.h"
#include "VideoCore/Metadata/VideoMetadataInspector.h"
#include "VideoCore/Models/CompressionRequest.h"
#include "VideoCore/Models/CompressionResult.h"
#include "VideoCore/Models/LosslessMetadataScrubResult.h"
#include "VideoCore/Models/VideoInspection.h"
#include "VideoCore/Platform/System/FileAttributes.h"
#include "VideoCore/Support/Task.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

namespace VideoCore {

struct AssetTrack;
class MediaAsset;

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
    // Where and how a lossless copy stores the source's tracks.
    struct LosslessCopy {
        std::string outputNamePrefix; // of the new file in the temporary directory
        int outputNameRandomCharacters;
        VideoContainerFormat container;
        MetadataPolicy policy;
        // A track the container cannot store unchanged fails the copy; otherwise it is left out.
        bool everyTrackRequired;
        double progressDurationSeconds;
    };

    // Copies the first video track and the first audio track of the opened source, their samples
    // unchanged, into a new file in the temporary directory, with the metadata the policy keeps
    // and the index first. The file belongs to the caller on success; on failure or cancellation
    // it is gone. Throws VideoCompressionError: noVideoTrack, cancelled, or exportFailed naming
    // the cause.
    std::filesystem::path copyLosslessly(std::shared_ptr<MediaAsset> asset, const VideoInspection& source,
                                         const LosslessCopy& copy, const ProgressCallback& onProgress,
                                         const CancellationToken& cancellation) const;

    // One transcode pass into a new file in the temporary directory, which belongs to the caller
    // on success; on failure or cancellation the pass deletes what it wrote.
    std::filesystem::path executeTranscodePipeline(const TranscodePassParameters& parameters,
                                                   const ProgressCallback& onProgress,
                                                   const CancellationToken& cancellation) const;
};

} // namespace VideoCore
