/*
 * Writes a synthetic QuickTime movie in a fixed order. makePlan checks the arguments and derives
 * the frame and sample counts before anything is created. Then come a uniquely named temporary
 * file, a SampleVideoWriter with camera-like metadata, a video input with its canvas and, when
 * asked for and accepted, an audio input. After startWriting, feedWriter interleaves frames and
 * sound chunks on a private SerialQueue while the calling thread waits on a promise, so an
 * exception thrown there resurfaces in the caller. finishWriting closes the movie, and only then
 * is the path released from its guard and returned.
 */
#include "VideoCore/SampleVideo/SyntheticVideoGenerator.h"

#include "VideoCore/Engine/LibraryLogging.h"
#include "VideoCore/Metadata/VideoMetadataInspector.h"
#include "VideoCore/Models/MetadataIdentifiers.h"
#include "VideoCore/Models/SampleFrameLayout.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/Cairo/SampleVideoCanvas.h"
#include "VideoCore/Platform/FFmpeg/Write/SampleVideoWriter.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"
#include "VideoCore/SampleVideo/SampleTone.h"
#include "VideoCore/Support/NumberFormat.h"
#include "VideoCore/Support/SerialQueue.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace VideoCore {

namespace {

// Pieces of the output name handed to createUniqueFile: prefix, outputUUIDCharacters generated
// characters, extension.
constexpr const char* outputPrefix = "Tamsio_Sample_";
constexpr std::size_t outputUUIDCharacters = 8;
constexpr const char* outputExtension = ".mov";

// Written as the ISO 6709 location item only when includeGPS is set.
constexpr double sampleLatitude = 35.6586;
constexpr double sampleLongitude = 139.7454;
constexpr const char* sampleMake = "Apple";
constexpr const char* sampleModel = "iPhone 16 Pro";

// Chosen by audioBitRate: any track that is not mono gets the stereo rate.
constexpr std::int64_t monoBitRate = 64'000;
constexpr std::int64_t stereoBitRate = 128'000;
// Upper bound on sample frames per appendAudioSamples call; a smaller audioChunkFrames from the
// writer wins.
constexpr int maxSamplesPerChunk = 1024;
// makePlan rejects any lower bit rate with the same failure as a bad size.
constexpr std::int64_t minBitRateBps = 1000;

constexpr const char* writerQueueLabel = "com.quorvane.tamsio.synthetic.writer";

constexpr const char* cannotAddVideoInput = "Cannot add synthetic video input.";
constexpr const char* writerStartFailed = "Writer start failed.";
constexpr const char* finishFailed = "Synthetic finish failed.";

// What one call writes, worked out from its arguments before anything is created.
struct SamplePlan {
    SampleVideoWriter::VideoSettings video;
    std::int64_t totalFrames = 0;
    int audioChannels = 0; // 0: no sound track
    // Counted at 48 kHz; each sample frame holds audioChannels equal values.
    std::int64_t totalSampleFrames = 0;
};

// The encoder takes 4:2:0 pictures, so both sides must be positive and even; the frame rate serves
// as a 32-bit time scale; the bit rate is counted in whole kbit/s. Arguments outside that, or a
// duration without a frame count, would leave a frame that can never be made.
SamplePlan makePlan(std::int64_t width, std::int64_t height, std::int64_t fps, double durationSeconds,
                    std::int64_t bitRateBps, bool rotatePortrait90, std::int64_t audioChannels) {
    // Sides and fps are later cast to int, so each must fit.
    constexpr std::int64_t intMax = std::numeric_limits<int>::max();
    auto validSide = [](std::int64_t side) { return side > 0 && side <= intMax && side % 2 == 0; };
    // Worked example: fps 30 and 2.5 s give 75 frames and 120000 sample frames; a NaN or
    // overflowing duration makes either count nullopt and rejects the plan.
    auto totalFrames = SyntheticVideoGenerator::totalFrameCount(fps, durationSeconds);
    auto totalSamples = SyntheticVideoGenerator::totalSampleFrameCount(durationSeconds);
    if (!validSide(width) || !validSide(height) || fps <= 0 || fps > intMax || bitRateBps < minBitRateBps ||
        !totalFrames || !totalSamples)
        throw VideoCompressionError::exportFailed(cannotAddVideoInput);

    SamplePlan plan;
    plan.video = {static_cast<int>(width), static_cast<int>(height), static_cast<int>(fps), bitRateBps,
                  static_cast<int>(fps), rotatePortrait90};
    plan.totalFrames = *totalFrames;
    // Any count above two becomes stereo, so 6 gives 2; zero or negative gives no track.
    plan.audioChannels = SyntheticVideoGenerator::audioTrackChannelCount(audioChannels);
    plan.totalSampleFrames = *totalSamples;
    return plan;
}

// A text item addressed by its QuickTime metadata identifier, as a new mutable item is.
MetadataItem quickTimeTextItem(std::string_view identifier, std::string text) {
    MetadataItem item;
    item.identifier = std::string(identifier);
    item.value = std::move(text);
    return item;
}

// What a phone camera would record: when, where (optionally) and with what.
std::vector<MetadataItem> sampleMetadata(Date creationDate, bool includeGPS) {
    std::vector<MetadataItem> items;
    // The creation date uses the MOV form, matching the .mov output.
    items.push_back(VideoMetadataInspector::makeCreationDateItem(creationDate, VideoContainerFormat::mov));
    if (includeGPS) items.push_back(VideoMetadataInspector::makeISO6709LocationItem(sampleLatitude, sampleLongitude));
    items.push_back(quickTimeTextItem(MetadataIdentifier::quickTimeMetadataMake, sampleMake));
    items.push_back(quickTimeTextItem(MetadataIdentifier::quickTimeMetadataModel, sampleModel));
    return items;
}

// Feeds frames and sound to the writer until both are complete or the writer has failed, always
// taking whichever side is behind in time so the two tracks are encoded interleaved.
void feedWriter(SampleVideoWriter& writer, const SamplePlan& plan, bool hasAudio) {
    const int width = plan.video.width;
    const int height = plan.video.height;
    const double fps = plan.video.fps;
    const int channels = plan.audioChannels;
    // A non-positive chunk size leaves audio finished from the start, so the loop then feeds video
    // only.
    const std::int64_t chunkFrames =
        hasAudio ? std::min<std::int64_t>(maxSamplesPerChunk, writer.audioChunkFrames()) : 0;

    std::int64_t frame = 0;
    std::int64_t sample = 0;
    bool videoFinished = false;
    bool audioFinished = !hasAudio || chunkFrames <= 0;
    std::vector<std::int16_t> chunk;
    // A writer failure stops the loop at once, without marking the remaining tracks finished.
    while (!(videoFinished && audioFinished) && !writer.hasFailed()) {
        // Ties go to sound. At 30 fps with 1024-sample chunks the order is chunk 0, frame 0, chunk
        // 1, frame 1, chunks 2 and 3, frame 2, since 3072/48000 ≈ 0.064 s still lies at or before
        // frame 2's 0.0667 s.
        bool audioIsBehind = static_cast<double>(sample) / SampleTone::sampleRate <= static_cast<double>(frame) / fps;
        if (!audioFinished && (videoFinished || audioIsBehind)) {
            // The end is marked on the pass after the last chunk; a zero-length sound marks it on
            // the first pass.
            if (sample >= plan.totalSampleFrames) {
                writer.markAudioFinished();
                audioFinished = true;
                continue;
            }
            // The last chunk may be short: 1.5 s gives 72000 sample frames, 70 full chunks of 1024
            // and a final 320.
            const std::int64_t count = std::min(plan.totalSampleFrames - sample, chunkFrames);
            // Interleaved, with one value per channel per sample frame, so the chunk holds count ×
            // channels values.
            chunk.resize(static_cast<std::size_t>(count * channels));
            auto out = chunk.begin();
            for (std::int64_t k = sample; k < sample + count; ++k)
                out = std::fill_n(out, channels, SampleTone::sampleValue(k));
            // The chunk's first sample frame index goes with it.
            writer.appendAudioSamples(sample, chunk);
            sample += count;
        } else {
            // Like the sound, video is marked finished on the pass after its last frame.
            if (frame >= plan.totalFrames) {
                writer.markVideoFinished();
                videoFinished = true;
                continue;
            }
            writer.appendVideoFrame(frame, SampleFrameLayout::make(frame, plan.totalFrames, width, height));
            ++frame;
        }
    }
}

} // namespace

std::optional<std::int64_t> SyntheticVideoGenerator::totalFrameCount(std::int64_t fps, double durationSeconds) {
    // Rounded before the check. With fps 30, 0.01 s gives 0.3, which rounds to 0 and is raised to
    // 1, and a negative duration also yields 1. NaN or infinite products give nullopt.
    auto frames = checkedInt64(std::round(static_cast<double>(fps) * durationSeconds));
    if (!frames) return std::nullopt;
    return std::max<std::int64_t>(*frames, 1);
}

std::optional<std::int64_t> SyntheticVideoGenerator::totalSampleFrameCount(double durationSeconds) {
    // Truncated, not rounded: 0.00001 s gives 0.48, hence 0 sample frames, and a negative duration
    // is raised to 0.
    auto samples = checkedInt64(durationSeconds * SampleTone::sampleRate);
    if (!samples) return std::nullopt;
    return std::max<std::int64_t>(*samples, 0);
}

int SyntheticVideoGenerator::audioTrackChannelCount(std::int64_t audioChannels) {
    return audioChannels <= 0 ? 0 : audioChannels == 1 ? 1 : 2;
}

std::int64_t SyntheticVideoGenerator::audioBitRate(int trackChannels) {
    // Any value but 1, including 0, gets the stereo rate.
    return trackChannels == 1 ? monoBitRate : stereoBitRate;
}

std::filesystem::path SyntheticVideoGenerator::generateSampleVideo(std::int64_t width, std::int64_t height,
                                                                   std::int64_t fps, double durationSeconds,
                                                                   std::int64_t bitRateBps, bool rotatePortrait90,
                                                                   bool includeGPS, std::int64_t audioChannels,
                                                                   Date creationDate) const {
    silenceLibraryLogging();
    // Invalid arguments throw here, before any file is created.
    const SamplePlan plan = makePlan(width, height, fps, durationSeconds, bitRateBps, rotatePortrait90, audioChannels);

    // A fresh name, created exclusively: the temporary directory is shared with other users.
    TemporaryFileGuard output(createUniqueFile(temporaryDirectory(), outputPrefix, outputUUIDCharacters, outputExtension));
    const auto& url = output.path();
    SampleVideoWriter writer(url);
    writer.setMetadata(sampleMetadata(creationDate, includeGPS));

    // A PlatformError from the canvas is reported as the same export failure as a refused video
    // input.
    std::unique_ptr<SampleVideoCanvas> canvas;
    try {
        canvas = std::make_unique<SampleVideoCanvas>(plan.video.width, plan.video.height);
    } catch (const PlatformError&) {
        throw VideoCompressionError::exportFailed(cannotAddVideoInput);
    }
    // The canvas moves to the writer whether or not it accepts the input.
    if (!writer.addVideoInput(plan.video, std::move(canvas)))
        throw VideoCompressionError::exportFailed(cannotAddVideoInput);
    // Without an audio encoder the movie is simply silent.
    const bool hasAudio =
        plan.audioChannels > 0 &&
        writer.addAudioInput({plan.audioChannels, SampleTone::sampleRate, audioBitRate(plan.audioChannels)});

    // The writer's own error text is preferred; the fixed text covers a failure that left none.
    if (!writer.startWriting()) throw VideoCompressionError::exportFailed(writer.error().value_or(writerStartFailed));

    // The two feeders run on a serial queue of the call's own; the caller waits for both to finish.
    std::promise<void> fed;
    {
        // The block captures writer, plan and fed by reference. Waiting on the future inside this
        // scope keeps them alive until it has run, and the queue's destructor then joins its
        // worker.
        SerialQueue queue(writerQueueLabel);
        queue.async([&] {
            try {
                feedWriter(writer, plan, hasAudio);
                fed.set_value();
            } catch (...) {
                fed.set_exception(std::current_exception());
            }
        });
        // get rethrows any exception that feedWriter raised on the worker.
        fed.get_future().get();
    }

    // Runs after feeding, whether or not the writer reported a failure while being fed.
    if (!writer.finishWriting()) throw VideoCompressionError::exportFailed(writer.error().value_or(finishFailed));
    // The path leaves the guard only on this successful path and becomes the caller's.
    return output.release();
}

} // namespace VideoCore
