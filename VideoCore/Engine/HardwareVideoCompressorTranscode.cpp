#include "VideoCore/Engine/HardwareVideoCompressor.h"

#include "VideoCore/Engine/PassStart.h"
#include "VideoCore/Engine/SerialTranscodeCoordinator.h"
#include "VideoCore/Models/MetadataItem.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/FFmpeg/Read/TranscodeReader.h"
#include "VideoCore/Platform/FFmpeg/Write/TranscodeWriter.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"
#include "VideoCore/Support/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace VideoCore {

namespace {

constexpr int mixSampleRate = 48'000;
constexpr int minCompositionFrameRate = 15;
constexpr int maxCompositionFrameRate = 120;
constexpr std::int64_t minKeyFrameInterval = 30;
constexpr double minProgressDurationSeconds = 0.1;

std::int64_t roundedToWhole(double value) { return saturatingInt64(std::round(value)); }

int compositionFrameRate(double targetFrameRate) {
    return static_cast<int>(std::clamp<std::int64_t>(roundedToWhole(targetFrameRate), minCompositionFrameRate,
                                                     maxCompositionFrameRate));
}

// The key-frame interval follows the plan's frame rate, not the composition's limited one.
std::int64_t maxKeyFrameInterval(double targetFrameRate) {
    return std::max(roundedToWhole(targetFrameRate * 2), minKeyFrameInterval);
}

// The layer transform: the preferred transform P, then a move that puts the turned picture's
// corner at the origin, then independent scales that stretch it over width × height.
AffineTransform orientationTransform(const AffineTransform& p, Size naturalSize, std::int64_t width,
                                     std::int64_t height) {
    const Size turned = p.transformedSize(naturalSize);
    // The turned rectangle's corner nearest the origin.
    const double minX = p.tx + std::min(0.0, p.a * naturalSize.width) + std::min(0.0, p.c * naturalSize.height);
    const double minY = p.ty + std::min(0.0, p.b * naturalSize.width) + std::min(0.0, p.d * naturalSize.height);
    auto atLeastOne = [](double extent) { return std::fabs(extent) >= 1 ? std::fabs(extent) : 1.0; }; // NaN too
    double sx = static_cast<double>(width) / atLeastOne(turned.width);
    double sy = static_cast<double>(height) / atLeastOne(turned.height);
    return AffineTransform{p.a * sx, p.b * sy, p.c * sx, p.d * sy, (p.tx - minX) * sx, (p.ty - minY) * sy};
}

struct AudioSettings {
    int channels;
    std::int64_t bitRate;
};

// Mono stays mono; everything else, six channels included, is written as stereo.
AudioSettings audioSettings(std::int64_t detectedChannels, std::int64_t planBitRate) {
    if (detectedChannels == 1) return {1, std::clamp<std::int64_t>(planBitRate, 48'000, 128'000)};
    return {2, std::clamp<std::int64_t>(planBitRate, 64'000, 192'000)};
}

// What the pass takes from the source before anything is written.
struct SourceTracks {
    AssetTrack video;
    std::optional<AssetTrack> audio;
    std::vector<MetadataItem> metadata; // the items the output carries
};

// Loading the source. Opening it is the load that fails for an unreadable file.
SourceTracks loadSource(const VideoMetadataInspector& inspector, const TranscodePassParameters& parameters) {
    MediaAsset asset(parameters.sourceURL);
    const auto videoTracks = asset.tracks(AssetTrack::MediaType::video);
    if (videoTracks.empty()) throw VideoCompressionError::noVideoTrack();
    SourceTracks source{.video = videoTracks.front(), .audio = std::nullopt, .metadata = {}};
    if (parameters.includeAudio) {
        auto audioTracks = asset.tracks(AssetTrack::MediaType::audio);
        if (!audioTracks.empty()) source.audio = audioTracks.front();
    }
    if (parameters.attachMetadata)
        source.metadata = inspector.filteredMetadata(asset.metadata(), parameters.inspection.creationDate,
                                                     parameters.policy, parameters.plan.container);
    return source;
}

// The pass's output: a name taken exclusively now, so from here on the file is ours to delete.
std::filesystem::path createPassOutputFile(const TranscodePassParameters& parameters) {
    // Appended rather than concatenated: g++ 12 at -O3 misreads "." + string as an overlapping copy.
    std::string extension = ".";
    extension += fileExtension(parameters.plan.container);
    return createUniqueFile(temporaryDirectory(), parameters.timeRange ? "Tamsio_Preview_" : "Tamsio_", 8, extension);
}

// The frames as the plan wants them, encoded. The video is the pass: without it there is none.
SerialTranscodeCoordinator::Pipe connectVideo(TranscodeReader& reader, TranscodeWriter& writer,
                                              const AssetTrack& track, const BitratePlan& plan) {
    const std::int64_t width = TargetBitrateSolver::evenAtLeastTwo(plan.displayWidth);
    const std::int64_t height = TargetBitrateSolver::evenAtLeastTwo(plan.displayHeight);
    const int frameRate = compositionFrameRate(plan.targetFrameRate);
    VideoCompositionSettings composition{
        width, height, frameRate, orientationTransform(track.preferredTransform, track.naturalSize, width, height)};
    auto videoOutput = reader.addVideoCompositionOutput(track.streamIndex, composition);
    std::shared_ptr<AssetWriterInput> videoInput;
    if (videoOutput)
        videoInput = writer.addVideoInput(VideoEncoderSettings{plan.codec, width, height, frameRate,
                                                               plan.videoBitRateBps,
                                                               maxKeyFrameInterval(plan.targetFrameRate)});
    if (!videoOutput || !videoInput)
        throw VideoCompressionError::exportFailed("Unable to configure video encoder pipeline.");
    return {videoOutput, videoInput, true};
}

// The sound mixed down and encoded; sound that cannot be set up is left out without an error.
std::optional<SerialTranscodeCoordinator::Pipe> connectAudio(TranscodeReader& reader, TranscodeWriter& writer,
                                                             const AssetTrack& track, std::int64_t planBitRate) {
    auto audio = audioSettings(HardwareVideoCompressor::detectAudioChannelCount(track), planBitRate);
    auto audioOutput = reader.addAudioMixOutput(track.streamIndex, mixSampleRate, audio.channels);
    if (!audioOutput) return std::nullopt;
    auto audioInput = writer.addAudioInput(AudioEncoderSettings{mixSampleRate, audio.channels, audio.bitRate});
    if (!audioInput) return std::nullopt;
    return SerialTranscodeCoordinator::Pipe{audioOutput, audioInput, false};
}

// Starting: the reader, then the writer's file and its session at the source time that becomes
// time zero, which is returned.
double startPass(TranscodeReader& reader, TranscodeWriter& writer, const TranscodePassParameters& parameters) {
    startReadingThenWriting(reader, writer);
    const double sessionStart = parameters.timeRange ? parameters.timeRange->startSeconds : 0;
    writer.startSession(sessionStart);
    return sessionStart;
}

// Finishing. A reader that broke off midway leaves a complete-looking but short file: that is a
// failure, never a result.
void finishPass(TranscodeReader& reader, TranscodeWriter& writer) {
    writer.finishWriting();
    if (writer.status() == AssetWriter::Status::completed && reader.status() != AssetReader::Status::failed) return;
    const PlatformError* error = writer.error() ? writer.error() : reader.error();
    if (error && HardwareVideoCompressor::isBackgroundInterruption(*error))
        throw VideoCompressionError::interruptedByBackground();
    throw VideoCompressionError::exportFailed(HardwareVideoCompressor::detailedError(error));
}

} // namespace

std::filesystem::path HardwareVideoCompressor::executeTranscodePipeline(const TranscodePassParameters& parameters,
                                                                        const ProgressCallback& onProgress,
                                                                        const CancellationToken& cancellation) const {
    const BitratePlan& plan = parameters.plan;
    cancellation.checkCancellation();
    SourceTracks source = loadSource(inspector, parameters);

    // Configuring.
    TemporaryFileGuard output(createPassOutputFile(parameters));
    std::shared_ptr<TranscodeReader> reader;
    std::shared_ptr<TranscodeWriter> writer;
    try {
        reader = std::make_shared<TranscodeReader>(parameters.sourceURL);
        writer = std::make_shared<TranscodeWriter>(output.path(), plan.container);
    } catch (const std::exception& error) {
        throw VideoCompressionError::exportFailed(detailedError(&error));
    }
    if (parameters.timeRange) reader->setTimeRange(*parameters.timeRange);
    if (!source.metadata.empty()) writer->setMetadata(std::move(source.metadata));
    writer->setShouldOptimizeForNetworkUse(true);
    std::vector<SerialTranscodeCoordinator::Pipe> pipes{connectVideo(*reader, *writer, source.video, plan)};
    if (source.audio && plan.audioBitRateBps >= 1) {
        if (auto audio = connectAudio(*reader, *writer, *source.audio, plan.audioBitRateBps))
            pipes.push_back(std::move(*audio));
    }

    const double sessionStart = startPass(*reader, *writer, parameters);

    // Copying.
    const double progressDuration = parameters.effectiveDuration > minProgressDurationSeconds
                                        ? parameters.effectiveDuration
                                        : minProgressDurationSeconds; // NaN too
    const SerialTranscodeCoordinator::Timeline timeline{
        .startOffsetSeconds = sessionStart,
        .durationSeconds = progressDuration,
        .progressOffset = parameters.progressOffset,
        .progressScale = parameters.progressScale,
    };
    auto coordinator = SerialTranscodeCoordinator::create(reader, writer, std::move(pipes), timeline, onProgress);
    if (coordinator->runUntilCompleteOrCancelled(cancellation)) throw VideoCompressionError::cancelled();
    coordinator.reset();

    finishPass(*reader, *writer);
    return output.release();
}

} // namespace VideoCore
