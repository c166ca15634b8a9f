/*
 * Re-encodes the sound of a media file into a new AAC .m4a file. compress() first checks that the
 * source has decodable audio and a usable duration, then picks the rate and channels through
 * AudioEncodingPlan. It creates the output file, connects reader, mix and writer, and drives them
 * with a SingleAudioPump until the end. Platform errors raised while creating the output or
 * building the reader and writer come back as encodeFailed. The output path stays in a
 * TemporaryFileGuard until release() hands it to the result.
 */
#include "VideoCore/Audio/AudioCompressor.h"

#include "VideoCore/Audio/AudioEncodingPlan.h"
#include "VideoCore/Audio/SingleAudioPump.h"
#include "VideoCore/Engine/LibraryLogging.h"
#include "VideoCore/Output/OutputPlacement.h"
#include "VideoCore/Platform/FFmpeg/Compose/AudioTrackMixOutput.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/FFmpeg/Read/TranscodeReader.h"
#include "VideoCore/Platform/FFmpeg/Write/AudioFileWriter.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/System/FileAttributes.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace VideoCore {

namespace {

// Durations at or below this are refused, and the pump is never given less, so progress is never
// divided by zero or by a near-zero length.
constexpr double minDurationSeconds = 0.05;

std::optional<std::int64_t> channelsOfFirstTrack(const std::vector<AssetTrack>& tracks) {
    // Only called after checkedAudioSource, so tracks is never empty; only the first track's first
    // format description is read.
    const auto& descriptions = tracks.front().formatDescriptions;
    if (descriptions.empty()) return std::nullopt;
    return descriptions.front().channelsPerFrame;
}

// The text of a platform error, else `fallback`.
std::string describe(const PlatformError* error, const std::string& fallback) {
    return error ? std::string(error->what()) : fallback;
}

// The audio tracks the mix decodes, and the duration the encoding is measured against.
struct AudioSource {
    std::vector<AssetTrack> tracks;
    double durationSeconds;
};

AudioSource checkedAudioSource(const MediaAsset& asset) {
    auto tracks = AudioTrackMixOutput::decodableAudioTracks(asset);
    if (tracks.empty()) throw AudioCompressionError::noAudioTrack();
    const double duration = asset.durationSeconds();
    // Infinite and NaN durations fail the first test, and a duration of exactly 0.05 s fails the
    // second.
    if (!std::isfinite(duration) || !(duration > minDurationSeconds)) throw AudioCompressionError::invalidDuration();
    return AudioSource{.tracks = std::move(tracks), .durationSeconds = duration};
}

AudioCompressionError encodeFailure(const PlatformError& error) {
    return AudioCompressionError::encodeFailed(error.what());
}

std::filesystem::path createAudioOutputFile(const std::filesystem::path& sourceURL) {
    // A failure to create the output file surfaces as encodeFailed carrying the platform's text.
    return translatingPlatformErrors([&] { return createOutputFile(sourceURL, ".m4a"); }, encodeFailure);
}

// The source read and mixed down, and the writer of the output file.
struct AudioPipeline {
    std::shared_ptr<TranscodeReader> reader;
    std::shared_ptr<AudioFileWriter> writer;
    std::shared_ptr<AudioTrackMixOutput> mix;
};

AudioPipeline connectPipeline(const std::filesystem::path& sourceURL, const std::filesystem::path& outputURL,
                              const MediaAsset& asset, const AudioSource& source, const AudioEncodingPlan& settings) {
    AudioPipeline pipeline;
    translatingPlatformErrors(
        [&] {
            pipeline.reader = std::make_shared<TranscodeReader>(sourceURL);
            pipeline.writer =
                std::make_shared<AudioFileWriter>(outputURL, settings.channelCount, settings.bitRateBps);
        },
        encodeFailure);
    // The mix is created outside the translating wrapper; a null result is caught by the check
    // below with a fixed message.
    pipeline.mix = AudioTrackMixOutput::create(*pipeline.reader, asset, source.tracks, AudioEncodingPlan::sampleRate,
                                               settings.channelCount);
    if (!pipeline.mix) throw AudioCompressionError::encodeFailed("Failed to attach audio reader/writer pipeline.");
    return pipeline;
}

// Runs the pipeline to its end on the pump's worker thread; anything short of a complete output
// throws encodeFailed.
void encodeToTheEnd(const AudioPipeline& pipeline, double durationSeconds, const ProgressCallback& onProgress) {
    const auto& [reader, writer, mix] = pipeline;
    if (!reader->startReading()) throw AudioCompressionError::encodeFailed(describe(reader->error(), "Reader start failed."));
    if (!writer->startWriting()) {
        // The reader has already started, so it is cancelled before throwing rather than left
        // reading.
        reader->cancelReading();
        throw AudioCompressionError::encodeFailed(describe(writer->error(), "Writer start failed."));
    }

    {
        // The pump lives in its own scope so the local pointer is dropped before finishWriting();
        // runUntilComplete() blocks until the pump finishes on its queue.
        auto pump = SingleAudioPump::create(reader, writer, mix, writer, std::max(durationSeconds, minDurationSeconds),
                                            onProgress);
        pump->runUntilComplete();
    }
    writer->finishWriting();

    // The writer's status is checked first, and its error is preferred over the reader's in the
    // message.
    if (writer->status() != AssetWriter::Status::completed)
        throw AudioCompressionError::encodeFailed(
            describe(writer->error() ? writer->error() : reader->error(), "Finish writing failed."));
    // Samples that stop because reading broke off, or short of the length the file states, are a
    // failure, not a shorter recording.
    if (mix->error()) throw AudioCompressionError::encodeFailed(mix->error()->what());
    // A reader that is not completed stopped early, for example when the pump cancelled it after a
    // refused append.
    if (reader->status() != AssetReader::Status::completed)
        throw AudioCompressionError::encodeFailed(describe(reader->error(), "Reading stopped before the end of the audio."));
}

} // namespace

const std::set<std::string>& AudioCompressor::supportedExtensions() {
    static const std::set<std::string> extensions{"wav", "aiff", "aif", "caf", "flac", "mp3", "m4a", "aac"};
    return extensions;
}

AudioCompressionResult AudioCompressor::compress(const std::filesystem::path& sourceURL,
                                                 const AudioCompressionRequest& request,
                                                 const ProgressCallback& onProgress) const {
    const auto start = std::chrono::steady_clock::now();
    // The source size is read before any work, for the final comparison and for the result.
    const std::int64_t originalSize = fileSize(sourceURL);

    silenceLibraryLogging();
    // A source that cannot be opened as media throws the platform's error unchanged.
    const MediaAsset asset(sourceURL);
    const AudioSource source = checkedAudioSource(asset);
    // Example: balanced with a 1,000,000-byte target over 120 s gives about 62,666 bps and mono.
    const auto settings = AudioEncodingPlan::choose(request, source.durationSeconds, channelsOfFirstTrack(source.tracks));

    TemporaryFileGuard output(createAudioOutputFile(sourceURL));
    const AudioPipeline pipeline = connectPipeline(sourceURL, output.path(), asset, source, settings);
    encodeToTheEnd(pipeline, source.durationSeconds, onProgress);

    const std::int64_t outputSize = fileSize(output.path());
    // Equal sizes are rejected too, since the test is >=.
    if (request.rejectIfNotSmaller && outputSize >= originalSize)
        throw AudioCompressionError::outputNotSmallerThanSource(originalSize, outputSize);

    // The pump caps its reports below 1.0, so completion is reported here, from the calling
    // thread, once every check has passed.
    if (onProgress) onProgress(1.0);
    // The elapsed time covers the whole call, including the size reads and the setup.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return AudioCompressionResult{
        .outputURL = output.release(),
        .originalSizeBytes = originalSize,
        .compressedSizeBytes = outputSize,
        .durationSeconds = source.durationSeconds,
        .bitRateBps = settings.bitRateBps,
        .elapsedSeconds = elapsed.count(),
    };
}

} // namespace VideoCore
