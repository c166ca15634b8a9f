#include "VideoCore/Engine/HardwareVideoCompressor.h"

#include "VideoCore/Engine/SerialTranscodeCoordinator.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/MediaAsset.h"
#include "VideoCore/Platform/NumberFormat.h"
#include "VideoCore/Platform/TemporaryFiles.h"
#include "VideoCore/Platform/TranscodeReader.h"
#include "VideoCore/Platform/TranscodeWriter.h"

#include <algorithm>
#include <cmath>
#include <string>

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

} // namespace

std::filesystem::path HardwareVideoCompressor::executeTranscodePipeline(const TranscodePassParameters& parameters,
                                                                        const ProgressCallback& onProgress,
                                                                        const CancellationToken& cancellation) const {
    const BitratePlan& plan = parameters.plan;
    cancellation.checkCancellation();

    // Loading the source. Opening it is the load that fails for an unreadable file.
    MediaAsset asset(parameters.sourceURL);
    const auto videoTracks = asset.tracks(AssetTrack::MediaType::video);
    if (videoTracks.empty()) throw VideoCompressionError::noVideoTrack();
    const AssetTrack& videoTrack = videoTracks.front();
    std::optional<AssetTrack> audioTrack;
    if (parameters.includeAudio) {
        auto audioTracks = asset.tracks(AssetTrack::MediaType::audio);
        if (!audioTracks.empty()) audioTrack = audioTracks.front();
    }
    std::vector<MetadataItem> metadata;
    if (parameters.attachMetadata)
        metadata = inspector.filteredMetadata(asset.metadata(), parameters.inspection.creationDate, parameters.policy,
                                              plan.container);

    // Configuring. The name is taken exclusively now, so from here on the file is ours to delete.
    // Appended rather than concatenated: g++ 12 at -O3 misreads "." + string as an overlapping copy.
    std::string extension = ".";
    extension += fileExtension(plan.container);
    TemporaryFileGuard output(createUniqueFile(temporaryDirectory(),
                                               parameters.timeRange ? "Tamsio_Preview_" : "Tamsio_", 8, extension));
    std::shared_ptr<TranscodeReader> reader;
    std::shared_ptr<TranscodeWriter> writer;
    try {
        reader = std::make_shared<TranscodeReader>(parameters.sourceURL);
        writer = std::make_shared<TranscodeWriter>(output.path(), plan.container);
    } catch (const std::exception& error) {
        throw VideoCompressionError::exportFailed(detailedError(&error));
    }
    if (parameters.timeRange) reader->setTimeRange(*parameters.timeRange);
    if (!metadata.empty()) writer->setMetadata(std::move(metadata));
    writer->setShouldOptimizeForNetworkUse(true);

    const std::int64_t width = TargetBitrateSolver::evenAtLeastTwo(plan.displayWidth);
    const std::int64_t height = TargetBitrateSolver::evenAtLeastTwo(plan.displayHeight);
    const int frameRate = compositionFrameRate(plan.targetFrameRate);
    VideoCompositionSettings composition{
        width, height, frameRate,
        orientationTransform(videoTrack.preferredTransform, videoTrack.naturalSize, width, height)};
    auto videoOutput = reader->addVideoCompositionOutput(videoTrack.streamIndex, composition);
    std::shared_ptr<AssetWriterInput> videoInput;
    if (videoOutput)
        videoInput = writer->addVideoInput(VideoEncoderSettings{plan.codec, width, height, frameRate,
                                                                plan.videoBitRateBps,
                                                                maxKeyFrameInterval(plan.targetFrameRate)});
    if (!videoOutput || !videoInput)
        throw VideoCompressionError::exportFailed("Unable to configure video encoder pipeline.");
    std::vector<SerialTranscodeCoordinator::Pipe> pipes{{videoOutput, videoInput, true}};

    // Sound that cannot be set up is left out without an error.
    if (audioTrack && plan.audioBitRateBps >= 1) {
        auto audio = audioSettings(detectAudioChannelCount(*audioTrack), plan.audioBitRateBps);
        if (auto audioOutput = reader->addAudioMixOutput(audioTrack->streamIndex, mixSampleRate, audio.channels)) {
            if (auto audioInput = writer->addAudioInput(AudioEncoderSettings{mixSampleRate, audio.channels,
                                                                             audio.bitRate}))
                pipes.push_back({audioOutput, audioInput, false});
        }
    }

    // Starting.
    if (!reader->startReading()) throw VideoCompressionError::exportFailed(detailedError(reader->error()));
    if (!writer->startWriting()) {
        reader->cancelReading();
        throw VideoCompressionError::exportFailed(detailedError(writer->error()));
    }
    const double sessionStart = parameters.timeRange ? parameters.timeRange->startSeconds : 0;
    writer->startSession(sessionStart);

    // Copying.
    const double progressDuration = parameters.effectiveDuration > minProgressDurationSeconds
                                        ? parameters.effectiveDuration
                                        : minProgressDurationSeconds; // NaN too
    auto coordinator = SerialTranscodeCoordinator::create(reader, writer, std::move(pipes), sessionStart,
                                                          progressDuration, parameters.progressOffset,
                                                          parameters.progressScale, onProgress);
    if (coordinator->runUntilCompleteOrCancelled(cancellation)) throw VideoCompressionError::cancelled();
    coordinator.reset();

    // Finishing. A reader that broke off midway leaves a complete-looking but short file: that is a
    // failure, never a result.
    writer->finishWriting();
    if (writer->status() == AssetWriter::Status::completed && reader->status() != AssetReader::Status::failed)
        return output.release();

    const PlatformError* error = writer->error() ? writer->error() : reader->error();
    if (error && isBackgroundInterruption(*error)) throw VideoCompressionError::interruptedByBackground();
    throw VideoCompressionError::exportFailed(detailedError(error));
}

} // namespace VideoCore
