// Lossless metadata scrub: the source's first video and first audio track copied unchanged into a
// new QuickTime movie that carries only the metadata the policy allows.

#include "VideoCore/Engine/HardwareVideoCompressor.h"

#include "VideoCore/Engine/SerialTranscodeCoordinator.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/LargeAllocationReuse.h"
#include "VideoCore/Platform/MediaAsset.h"
#include "VideoCore/Platform/PassthroughConnection.h"
#include "VideoCore/Platform/PassthroughReader.h"
#include "VideoCore/Platform/PassthroughWriter.h"
#include "VideoCore/Platform/TemporaryFiles.h"

#include <optional>
#include <vector>

namespace VideoCore {

namespace {

constexpr const char* scrubFilePrefix = "Tamsio_Clean_";
constexpr const char* noCompatibleTracksText = "No compatible tracks for lossless passthrough.";

// Adds a pipe for the track when the QuickTime writer can store its samples as they are; a track
// that cannot be copied is left out without an error.
void addPipeIfCopyable(PassthroughReader& reader, PassthroughWriter& writer, const AssetTrack& track,
                       bool trackProgress, std::vector<SerialTranscodeCoordinator::Pipe>& pipes) {
    if (auto connection = PassthroughConnection::connect(reader, writer, track)) {
        pipes.push_back({std::move(connection->output), std::move(connection->input), trackProgress});
    }
}

} // namespace

LosslessMetadataScrubResult HardwareVideoCompressor::stripMetadataLosslessly(const std::filesystem::path& sourceURL,
                                                                             MetadataPolicy policy,
                                                                             const CancellationToken& cancellation) const {
    // The source is opened once: the inspection and the copy read the same demuxer.
    auto asset = std::make_shared<MediaAsset>(sourceURL, MediaAsset::PacketReading::asStored);
    const VideoInspection source = inspector.inspect(*asset);

    const auto videoTracks = asset->tracks(AssetTrack::MediaType::video);
    if (videoTracks.empty()) throw VideoCompressionError::noVideoTrack();
    const auto audioTracks = asset->tracks(AssetTrack::MediaType::audio);
    const auto metadata = inspector.filteredMetadata(asset->metadata(), source.creationDate, policy,
                                                     VideoContainerFormat::mov);

    // A name of our own, made exclusively: no file already there is replaced or followed.
    TemporaryFileGuard output(createUniqueFile(temporaryDirectory(), scrubFilePrefix, 8, ".mov"));

    std::shared_ptr<PassthroughReader> reader;
    try {
        reader = PassthroughReader::create(asset);
    } catch (const PlatformError& error) {
        throw VideoCompressionError::exportFailed(error.what());
    }
    std::shared_ptr<PassthroughWriter> writer;
    try {
        writer = PassthroughWriter::create(output.path(), VideoContainerFormat::mov);
    } catch (const PlatformError& error) {
        throw VideoCompressionError::exportFailed(error.what());
    }
    writer->setMetadata(metadata);
    writer->setShouldOptimizeForNetworkUse(true);

    std::vector<SerialTranscodeCoordinator::Pipe> pipes;
    addPipeIfCopyable(*reader, *writer, videoTracks.front(), true, pipes);
    if (!audioTracks.empty()) addPipeIfCopyable(*reader, *writer, audioTracks.front(), false, pipes);
    if (pipes.empty()) throw VideoCompressionError::exportFailed(noCompatibleTracksText);

    if (!reader->startReading()) throw VideoCompressionError::exportFailed(detailedError(reader->error()));
    if (!writer->startWriting()) {
        reader->cancelReading();
        throw VideoCompressionError::exportFailed(detailedError(writer->error()));
    }

    // Every sample gets a buffer of its own from the demuxer; these are kept warm for the next.
    const LargeAllocationReuse sampleMemory;
    auto coordinator = SerialTranscodeCoordinator::create(reader, writer, std::move(pipes), 0, source.durationSeconds,
                                                          0, 1, nullptr);
    if (coordinator->runUntilCompleteOrCancelled(cancellation)) throw VideoCompressionError::cancelled();
    // A source that breaks off mid-file must not pass for a complete copy of a shorter one.
    if (reader->status() == AssetReader::Status::failed) {
        writer->cancelWriting();
        throw VideoCompressionError::exportFailed(detailedError(reader->error()));
    }
    writer->finishWriting();
    if (writer->status() != AssetWriter::Status::completed) {
        const PlatformError* cause = writer->error() ? writer->error() : reader->error();
        throw VideoCompressionError::exportFailed(detailedError(cause));
    }

    std::optional<VideoInspection> written;
    try {
        written = inspector.inspect(output.path());
    } catch (const std::exception&) {
    }
    const std::int64_t outputSizeBytes = fileSize(output.path());
    return LosslessMetadataScrubResult{
        .outputURL = output.release(),
        .originalSizeBytes = source.fileSizeBytes,
        .outputSizeBytes = outputSizeBytes,
        .hadGPSInSource = source.hasGPS,
        .hasGPSInOutput = written ? written->hasGPS : false,
        .preservedCreationDate = written ? written->creationDate : std::nullopt,
    };
}

} // namespace VideoCore
