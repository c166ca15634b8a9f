// Lossless metadata scrub: the source's first video and first audio track copied unchanged into a
// new QuickTime movie that carries only the metadata the policy allows.

#include "VideoCore/Engine/HardwareVideoCompressor.h"

#include "VideoCore/Engine/OutputInspection.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

namespace VideoCore {

namespace {

constexpr const char* scrubFilePrefix = "Tamsio_Clean_";

} // namespace

LosslessMetadataScrubResult HardwareVideoCompressor::stripMetadataLosslessly(const std::filesystem::path& sourceURL,
                                                                             MetadataPolicy policy,
                                                                             const CancellationToken& cancellation) const {
    // The source is opened once: the inspection and the copy read the same demuxer.
    auto asset = std::make_shared<MediaAsset>(sourceURL, MediaAsset::PacketReading::asStored);
    const VideoInspection source = inspector.inspect(*asset);

    // A track the movie cannot hold unchanged is left out; progress is not reported.
    const LosslessCopy copy{
        .outputNamePrefix = scrubFilePrefix,
        .outputNameRandomCharacters = 8,
        .container = VideoContainerFormat::mov,
        .policy = policy,
        .everyTrackRequired = false,
        .progressDurationSeconds = source.durationSeconds,
    };
    TemporaryFileGuard output(copyLosslessly(std::move(asset), source, copy, nullptr, cancellation));

    // Only a date the copy itself carries counts as preserved.
    const auto written = inspectOutput([this](const std::filesystem::path& url) { return inspector.inspect(url); },
                                       output.path(), std::nullopt);
    const std::int64_t outputSizeBytes = fileSize(output.path());
    return LosslessMetadataScrubResult{
        .outputURL = output.release(),
        .originalSizeBytes = source.fileSizeBytes,
        .outputSizeBytes = outputSizeBytes,
        .hadGPSInSource = source.hasGPS,
        .hasGPSInOutput = written.hasGPS(),
        .preservedCreationDate = written.preservedCreationDate,
    };
}

} // namespace VideoCore
