// MOV-to-MP4 conversion: a lossless remux of the source's compressed samples into MPEG-4, and a
// transcode when the remux cannot be made.

#include "VideoCore/Engine/HardwareVideoCompressor.h"

#include "VideoCore/Engine/OutputInspection.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace VideoCore {

namespace {

constexpr const char* losslessRemuxWarning = "lossless_remux";
// The progress denominator of a very short source.
constexpr double minimumProgressDurationSeconds = 0.05;

struct RemuxedFile {
    std::filesystem::path url;
    std::int64_t sizeBytes;
};

// The archive transcode that stands in for a remux that could not be made.
CompressionRequest fallbackRequest(MetadataPolicy policy, VideoCodecChoice fallbackCodec) {
    return CompressionRequest{
        .mode = CompressionMode::archive(ArchiveQualityPreset::highQuality),
        .codec = fallbackCodec,
        .container = VideoContainerFormat::mp4,
        .resolutionCap = VideoResolutionCap::original,
        .preserveHighFrameRate = true,
        .metadataPolicy = policy,
        .rejectIfNotSmaller = false,
        .previewWindowSeconds = std::nullopt,
    };
}

// The plan of a remux describes the source's streams, which pass unchanged.
BitratePlan remuxPlan(const VideoInspection& source, std::int64_t sizeBytes) {
    return BitratePlan{
        .encodedWidth = source.encodedWidth,
        .encodedHeight = source.encodedHeight,
        .displayWidth = source.displayWidth,
        .displayHeight = source.displayHeight,
        .videoBitRateBps = source.videoBitRateBps,
        .audioBitRateBps = source.audioBitRateBps,
        .targetFrameRate = source.nominalFrameRate,
        .codec = source.isHEVC ? VideoCodecChoice::hevc : VideoCodecChoice::h264,
        .container = VideoContainerFormat::mp4,
        .estimatedOutputBytes = sizeBytes,
        .targetMaxBytes = std::nullopt,
        .warnings = {losslessRemuxWarning},
    };
}

} // namespace

CompressionResult HardwareVideoCompressor::convertToMP4(const std::filesystem::path& sourceURL, MetadataPolicy policy,
                                                        VideoCodecChoice fallbackCodec,
                                                        const ProgressCallback& onProgress,
                                                        const CancellationToken& cancellation) const {
    const auto start = std::chrono::steady_clock::now();
    // The source is opened once: the inspection and the copy read the same demuxer.
    auto asset = std::make_shared<MediaAsset>(sourceURL, MediaAsset::PacketReading::asStored);
    const VideoInspection source = inspector.inspect(*asset);

    std::optional<RemuxedFile> remuxed;
    try {
        // Every track is copied or the remux is not made: there is no remux without the sound.
        const LosslessCopy copy{
            .outputNamePrefix = sourceURL.stem().string() + "_",
            .outputNameRandomCharacters = 6,
            .container = VideoContainerFormat::mp4,
            .policy = policy,
            .everyTrackRequired = true,
            .progressDurationSeconds = std::max(source.durationSeconds, minimumProgressDurationSeconds),
        };
        TemporaryFileGuard output(copyLosslessly(std::move(asset), source, copy, onProgress, cancellation));
        if (const std::int64_t sizeBytes = fileSize(output.path()); sizeBytes > 0)
            remuxed = RemuxedFile{output.release(), sizeBytes};
    } catch (const std::exception&) {
        // Whatever stopped the remux, a cancellation included, the transcode decides the outcome.
    }
    if (!remuxed) return compress(sourceURL, fallbackRequest(policy, fallbackCodec), onProgress, cancellation);

    BitratePlan plan = remuxPlan(source, remuxed->sizeBytes);
    if (onProgress) onProgress(1.0);
    const auto written = inspectOutput([this](const std::filesystem::path& url) { return inspector.inspect(url); },
                                       remuxed->url, sourceCreationDateKept(source, policy));
    const double elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    return CompressionResult{
        .outputURL = remuxed->url,
        .originalSizeBytes = source.fileSizeBytes,
        .compressedSizeBytes = remuxed->sizeBytes,
        .elapsedSeconds = elapsedSeconds,
        .passesUsed = 1,
        .plan = std::move(plan),
        .hadGPSInSource = source.hasGPS,
        .hasGPSInOutput = written.hasGPS(),
        .preservedCreationDate = written.preservedCreationDate,
        .wasPreview = false,
    };
}

} // namespace VideoCore
