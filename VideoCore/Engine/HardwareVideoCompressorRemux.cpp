// MOV-to-MP4 conversion: a lossless remux of the source's compressed samples into MPEG-4, and a
// transcode when the remux cannot be made.

#include "VideoCore/Engine/HardwareVideoCompressor.h"

#include "VideoCore/Engine/SerialTranscodeCoordinator.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/LargeAllocationReuse.h"
#include "VideoCore/Platform/MediaAsset.h"
#include "VideoCore/Platform/PassthroughConnection.h"
#include "VideoCore/Platform/PassthroughReader.h"
#include "VideoCore/Platform/PassthroughWriter.h"
#include "VideoCore/Platform/TemporaryFiles.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace VideoCore {

namespace {

constexpr const char* losslessRemuxWarning = "lossless_remux";
// The progress denominator of a very short source.
constexpr double minimumProgressDurationSeconds = 0.05;

struct RemuxedFile {
    std::filesystem::path url;
    std::int64_t sizeBytes;
};

// Copies the first video track and the first audio track of the opened source unchanged into a
// new MP4 file. Throws VideoCompressionError::cancelled when the task is cancelled during the
// copy; every other failure gives nothing, and no file is left behind.
std::optional<RemuxedFile> attemptLosslessRemuxToMP4(const VideoMetadataInspector& inspector,
                                                     std::shared_ptr<MediaAsset> asset,
                                                     const VideoInspection& inspection, MetadataPolicy policy,
                                                     const ProgressCallback& onProgress,
                                                     const CancellationToken& cancellation) {
    const std::filesystem::path sourceURL = asset->url();
    const auto videoTracks = asset->tracks(AssetTrack::MediaType::video);
    if (videoTracks.empty()) return std::nullopt;
    const auto audioTracks = asset->tracks(AssetTrack::MediaType::audio);
    const auto metadata =
        inspector.filteredMetadata(asset->metadata(), inspection.creationDate, policy, VideoContainerFormat::mp4);

    // A name of our own, made exclusively: no file already there is replaced or followed.
    TemporaryFileGuard output(
        createUniqueFile(temporaryDirectory(), sourceURL.stem().string() + "_", 6, ".mp4"));

    std::shared_ptr<PassthroughReader> reader;
    std::shared_ptr<PassthroughWriter> writer;
    try {
        reader = PassthroughReader::create(std::move(asset));
        writer = PassthroughWriter::create(output.path(), VideoContainerFormat::mp4);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
    writer->setMetadata(metadata);
    writer->setShouldOptimizeForNetworkUse(true);

    std::vector<SerialTranscodeCoordinator::Pipe> pipes;
    auto video = PassthroughConnection::connect(*reader, *writer, videoTracks.front());
    if (!video) return std::nullopt;
    pipes.push_back({std::move(video->output), std::move(video->input), true});
    if (!audioTracks.empty()) {
        // There is no remux without the sound.
        auto audio = PassthroughConnection::connect(*reader, *writer, audioTracks.front());
        if (!audio) return std::nullopt;
        pipes.push_back({std::move(audio->output), std::move(audio->input), false});
    }

    if (!reader->startReading()) return std::nullopt;
    if (!writer->startWriting()) {
        reader->cancelReading();
        return std::nullopt;
    }

    // Every sample gets a buffer of its own from the demuxer; these are kept warm for the next.
    const LargeAllocationReuse sampleMemory;
    auto coordinator = SerialTranscodeCoordinator::create(
        reader, writer, std::move(pipes), 0, std::max(inspection.durationSeconds, minimumProgressDurationSeconds), 0, 1,
        onProgress);
    if (coordinator->runUntilCompleteOrCancelled(cancellation)) throw VideoCompressionError::cancelled();
    // A source that breaks off mid-file must not pass for a complete remux of a shorter one.
    if (reader->status() == AssetReader::Status::failed) {
        writer->cancelWriting();
        return std::nullopt;
    }
    writer->finishWriting();

    const std::int64_t sizeBytes = HardwareVideoCompressor::fileSize(output.path());
    if (writer->status() != AssetWriter::Status::completed || sizeBytes <= 0) return std::nullopt;
    return RemuxedFile{output.release(), sizeBytes};
}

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
        remuxed = attemptLosslessRemuxToMP4(inspector, std::move(asset), source, policy, onProgress, cancellation);
    } catch (const std::exception&) {
        // Whatever stopped the remux, a cancellation included, the transcode decides the outcome.
    }
    if (!remuxed) return compress(sourceURL, fallbackRequest(policy, fallbackCodec), onProgress, cancellation);

    BitratePlan plan = remuxPlan(source, remuxed->sizeBytes);
    if (onProgress) onProgress(1.0);
    std::optional<VideoInspection> written;
    try {
        written = inspector.inspect(remuxed->url);
    } catch (const std::exception&) {
    }
    const double elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::optional<Date> preservedCreationDate;
    if (written && written->creationDate) {
        preservedCreationDate = written->creationDate;
    } else if (policy != MetadataPolicy::stripAllPrivacy) {
        preservedCreationDate = source.creationDate;
    }
    return CompressionResult{
        .outputURL = remuxed->url,
        .originalSizeBytes = source.fileSizeBytes,
        .compressedSizeBytes = remuxed->sizeBytes,
        .elapsedSeconds = elapsedSeconds,
        .passesUsed = 1,
        .plan = std::move(plan),
        .hadGPSInSource = source.hasGPS,
        .hasGPSInOutput = written ? written->hasGPS : false,
        .preservedCreationDate = preservedCreationDate,
        .wasPreview = false,
    };
}

} // namespace VideoCore
