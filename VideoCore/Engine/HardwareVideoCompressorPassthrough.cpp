// The lossless copy that the MP4 remux and the metadata scrub share: the source's compressed
// samples passed unchanged from its demuxer into a new container.

#include "VideoCore/Engine/HardwareVideoCompressor.h"

#include "VideoCore/Engine/PassStart.h"
#include "VideoCore/Engine/SerialTranscodeCoordinator.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughConnection.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughReader.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughWriter.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/System/LargeAllocationReuse.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <string>
#include <vector>

namespace VideoCore {

namespace {

constexpr const char* noCompatibleTracksText = "No compatible tracks for lossless passthrough.";

} // namespace

std::filesystem::path HardwareVideoCompressor::copyLosslessly(std::shared_ptr<MediaAsset> asset,
                                                              const VideoInspection& source, const LosslessCopy& copy,
                                                              const ProgressCallback& onProgress,
                                                              const CancellationToken& cancellation) const {
    const auto videoTracks = asset->tracks(AssetTrack::MediaType::video);
    if (videoTracks.empty()) throw VideoCompressionError::noVideoTrack();
    const auto audioTracks = asset->tracks(AssetTrack::MediaType::audio);
    const auto metadata = inspector.filteredMetadata(asset->metadata(), source.creationDate, copy.policy,
                                                     copy.container);

    // A name of our own, made exclusively: no file already there is replaced or followed.
    std::string extension = ".";
    extension += fileExtension(copy.container);
    TemporaryFileGuard output(createUniqueFile(temporaryDirectory(), copy.outputNamePrefix,
                                               copy.outputNameRandomCharacters, extension));

    std::shared_ptr<PassthroughReader> reader;
    std::shared_ptr<PassthroughWriter> writer;
    translatingPlatformErrors(
        [&] {
            reader = PassthroughReader::create(std::move(asset));
            writer = PassthroughWriter::create(output.path(), copy.container);
        },
        [](const PlatformError& error) { return VideoCompressionError::exportFailed(error.what()); });
    writer->setMetadata(metadata);
    writer->setShouldOptimizeForNetworkUse(true);

    std::vector<SerialTranscodeCoordinator::Pipe> pipes;
    auto addPipe = [&](const AssetTrack& track, bool trackProgress) {
        if (auto connection = PassthroughConnection::connect(*reader, *writer, track))
            pipes.push_back({std::move(connection->output), std::move(connection->input), trackProgress});
        else if (copy.everyTrackRequired)
            throw VideoCompressionError::exportFailed(noCompatibleTracksText);
    };
    addPipe(videoTracks.front(), true);
    if (!audioTracks.empty()) addPipe(audioTracks.front(), false);
    if (pipes.empty()) throw VideoCompressionError::exportFailed(noCompatibleTracksText);

    startReadingThenWriting(*reader, *writer);

    // Every sample gets a buffer of its own from the demuxer; these are kept warm for the next.
    const LargeAllocationReuse sampleMemory;
    // The copy is the whole job: its progress runs from 0 over the source's whole length.
    const SerialTranscodeCoordinator::Timeline timeline{
        .startOffsetSeconds = 0,
        .durationSeconds = copy.progressDurationSeconds,
        .progressOffset = 0,
        .progressScale = 1,
    };
    auto coordinator = SerialTranscodeCoordinator::create(reader, writer, std::move(pipes), timeline, onProgress);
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
    return output.release();
}

} // namespace VideoCore
