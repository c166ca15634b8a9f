/*
 * Runs one compress job from end to end through injected inspect, pass and file-size functions and
 * a bitrate solver. compress inspects the source, plans, and runs a first pass over the whole
 * video or a centred preview slice. For a non-preview target-size plan whose output exceeds the
 * target, it also runs a second pass at a refined rate and keeps the smaller file. Every pass goes
 * through runWithRetries, which retries without metadata and then without audio, but stops at once
 * on cancellation or background interruption. The archive reject rule may then delete the output,
 * progress is set to 1, and the kept file is inspected to build the result.
 */
#include "VideoCore/Engine/CompressOrchestrator.h"

#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Engine/OutputInspection.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"
#include "VideoCore/Support/NumberFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace VideoCore {

namespace {

// 0.85 matches firstPassShareOfTargetSizeJob, and 0.85 + 0.15 reaches 1.
constexpr double secondPassProgressOffset = 0.85;
constexpr double secondPassProgressScale = 0.15;

// A time in seconds as the platform's time values hold it: a whole number of 1/600 s.
double onTimescale(double seconds) {
    constexpr double timescale = CompressOrchestrator::previewTimescale;
    // Example: 12.3456 s × 600 = 7407.36, which rounds to 7407, giving 12.345 s.
    return static_cast<double>(saturatingInt64(std::round(seconds * timescale))) / timescale;
}

void removeIgnoringErrors(const std::filesystem::path& url) {
    std::error_code ignored;
    // Uses the error_code overload, so a missing or locked file neither throws nor stops the
    // caller.
    std::filesystem::remove(url, ignored);
}

const VideoCompressionError* asVideoCompressionError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const VideoCompressionError& videoError) {
        return &videoError; // the exception object lives as long as `error`
    } catch (...) {
        // Any other exception type yields null, and the callers then treat it as not being a stop
        // case.
        return nullptr;
    }
}

bool isBackgroundInterruption(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        // A std::exception is judged by the hardware compressor's own test; anything else never
        // counts as an interruption.
        return HardwareVideoCompressor::isBackgroundInterruption(exception);
    } catch (...) {
        return false;
    }
}

} // namespace

CompressOrchestrator::CompressOrchestrator(Inspect inspect, RunPass runPass, FileSize fileSize,
                                           TargetBitrateSolver solver)
    : inspect_(std::move(inspect)), runPass_(std::move(runPass)), fileSize_(std::move(fileSize)),
      solver_(solver) {}

std::optional<TimeRange> CompressOrchestrator::previewRange(double durationSeconds,
                                                            std::optional<double> windowSeconds) {
    // The negated comparisons also refuse NaN. Example: a duration of 100 with a window of 20
    // gives start 40 and length 20; a window of 20 over a video of 20 gives no slice.
    if (!windowSeconds || !(*windowSeconds > 0) || !(durationSeconds > *windowSeconds)) return std::nullopt;
    double start = std::max(0.0, (durationSeconds - *windowSeconds) * 0.5);
    return TimeRange{onTimescale(start), onTimescale(*windowSeconds)};
}

CompressionResult CompressOrchestrator::compress(const std::filesystem::path& sourceURL,
                                                 const CompressionRequest& request, const ProgressCallback& onProgress,
                                                 const CancellationToken& cancellation) const {
    const auto startTime = std::chrono::system_clock::now();
    const VideoInspection inspection = inspect_(sourceURL);
    // The solver checks the duration, then the size, before choosing the plan of the mode.
    const BitratePlan firstPlan = solver_.makePlan(inspection, request);
    // Preview is the presence of a window, even when previewRange gives no slice, so a too-long
    // window still skips the second pass and the reject rule.
    const bool isPreview = request.previewWindowSeconds.has_value();

    PassOutput kept = runFirstPass(sourceURL, inspection, firstPlan, request, onProgress, cancellation);
    // Only target-size plans carry targetMaxBytes, so archive jobs never reach the second pass.
    if (!isPreview && firstPlan.targetMaxBytes && kept.bytes > *firstPlan.targetMaxBytes)
        kept = keepSmallerOfSecondPass(sourceURL, inspection, request.metadataPolicy, std::move(kept), onProgress,
                                       cancellation);

    // An output equal in size to the source is rejected too, and it is deleted before the error is
    // thrown.
    if (!isPreview && request.mode.isArchive() && request.rejectIfNotSmaller && kept.bytes >= inspection.fileSizeBytes) {
        removeIgnoringErrors(kept.url);
        throw VideoCompressionError::outputNotSmallerThanSource(inspection.fileSizeBytes, kept.bytes);
    }

    // Full progress is reported only after every pass and the reject check have passed.
    if (onProgress) onProgress(1.0);
    return describeResult(inspection, request.metadataPolicy, std::move(kept), isPreview, startTime);
}

CompressOrchestrator::PassOutput CompressOrchestrator::runFirstPass(const std::filesystem::path& sourceURL,
                                                                    const VideoInspection& inspection,
                                                                    const BitratePlan& plan,
                                                                    const CompressionRequest& request,
                                                                    const ProgressCallback& onProgress,
                                                                    const CancellationToken& cancellation) const {
    const bool isPreview = request.previewWindowSeconds.has_value();
    const auto range = previewRange(inspection.durationSeconds, request.previewWindowSeconds);
    const bool targetSize = !request.mode.isArchive();
    const TranscodePassParameters parameters{
        .sourceURL = sourceURL,
        .inspection = inspection,
        .plan = plan,
        .policy = request.metadataPolicy,
        .timeRange = range,
        .effectiveDuration = range ? range->durationSeconds : inspection.durationSeconds,
        .progressOffset = 0,
        // A target-size job keeps the rest of its progress for a second pass it may need.
        .progressScale = !isPreview && targetSize ? firstPassShareOfTargetSizeJob : 1.0,
        .includeAudio = true,
        .attachMetadata = true,
    };
    // This is the first pass's only path to a file; a failure of all attempts propagates out of
    // compress.
    std::filesystem::path url = runWithRetries(parameters, onProgress, cancellation);
    const std::int64_t bytes = fileSize_(url);
    return PassOutput{.url = std::move(url), .bytes = bytes, .plan = plan, .passesUsed = 1};
}

CompressOrchestrator::PassOutput CompressOrchestrator::keepSmallerOfSecondPass(
    const std::filesystem::path& sourceURL, const VideoInspection& inspection, MetadataPolicy policy, PassOutput first,
    const ProgressCallback& onProgress, const CancellationToken& cancellation) const {
    // The first output names no result while the second pass runs: it goes if that pass fails.
    TemporaryFileGuard firstOutput(first.url);
    // A cancellation thrown here leaves through the guard, just as a failed second pass would.
    cancellation.checkCancellation();

    // compress calls this only when the plan has a target, so the dereference has a value.
    const std::int64_t targetMaxBytes = *first.plan.targetMaxBytes;
    BitratePlan secondPlan = first.plan;
    secondPlan.videoBitRateBps = solver_.refinedVideoBitRateForSecondPass(first.plan, first.bytes, targetMaxBytes);
    // Unlike the first plan, this estimate is not capped at the target.
    secondPlan.estimatedOutputBytes = TargetBitrateSolver::estimateFileSizeBytes(
        inspection.durationSeconds, secondPlan.videoBitRateBps, secondPlan.audioBitRateBps);
    // The warning sits only on the second plan, so it disappears if the first output is kept.
    secondPlan.warnings.push_back("second_pass_converged");

    const TranscodePassParameters parameters{
        .sourceURL = sourceURL,
        .inspection = inspection,
        .plan = secondPlan,
        .policy = policy,
        .timeRange = std::nullopt,
        .effectiveDuration = inspection.durationSeconds,
        .progressOffset = secondPassProgressOffset,
        .progressScale = secondPassProgressScale,
        .includeAudio = true,
        .attachMetadata = true,
    };
    std::filesystem::path secondURL = runWithRetries(parameters, onProgress, cancellation);
    const std::int64_t secondBytes = fileSize_(secondURL);
    // Strictly smaller wins, so an equal size keeps the first output. Returning without releasing
    // the guard removes the first file.
    if (secondBytes < first.bytes)
        return PassOutput{.url = std::move(secondURL), .bytes = secondBytes, .plan = std::move(secondPlan), .passesUsed = 2};
    // Releasing the guard keeps the first file, and the second pass's output is deleted instead.
    firstOutput.release();
    removeIgnoringErrors(secondURL);
    return first;
}

CompressionResult CompressOrchestrator::describeResult(const VideoInspection& inspection, MetadataPolicy policy,
                                                       PassOutput kept, bool isPreview,
                                                       std::chrono::system_clock::time_point startTime) const {
    // The creation-date expectation follows the source and the metadata policy.
    const OutputInspection written = inspectOutput(inspect_, kept.url, sourceCreationDateKept(inspection, policy));

    return CompressionResult{
        .outputURL = std::move(kept.url),
        .originalSizeBytes = inspection.fileSizeBytes,
        .compressedSizeBytes = kept.bytes,
        .elapsedSeconds = std::chrono::duration<double>(std::chrono::system_clock::now() - startTime).count(),
        .passesUsed = kept.passesUsed,
        .plan = std::move(kept.plan),
        .hadGPSInSource = inspection.hasGPS,
        .hasGPSInOutput = written.hasGPS(),
        .preservedCreationDate = written.preservedCreationDate,
        .wasPreview = isPreview,
    };
}

std::filesystem::path CompressOrchestrator::runWithRetries(TranscodePassParameters parameters,
                                                           const ProgressCallback& onProgress,
                                                           const CancellationToken& cancellation) const {
    std::exception_ptr firstError;
    // The first attempt always carries audio and metadata, whatever the caller set.
    parameters.includeAudio = true;
    parameters.attachMetadata = true;
    try {
        return runPass_(parameters, onProgress, cancellation);
    } catch (...) {
        firstError = std::current_exception();
    }
    // A stop case ends the ladder at once; otherwise cancellation is checked before any retry is
    // spent.
    stopOnCancellationOrInterruption(firstError);
    cancellation.checkCancellation();

    // The second attempt drops only the metadata. Its own error is discarded unless it is a stop
    // case.
    parameters.attachMetadata = false;
    try {
        return runPass_(parameters, onProgress, cancellation);
    } catch (...) {
        stopOnCancellationOrInterruption(std::current_exception());
    }
    // Without source audio there is no third attempt, and the caller sees the first attempt's
    // error, not the second's.
    if (!parameters.inspection.hasAudio) std::rethrow_exception(firstError);

    // The third attempt drops audio, with metadata still off.
    parameters.includeAudio = false;
    try {
        return runPass_(parameters, onProgress, cancellation);
    } catch (...) {
        // The last attempt is not tested for a background interruption: only its own two cases stop here.
        if (auto error = asVideoCompressionError(std::current_exception())) {
            if (error->errorCase() == VideoCompressionError::Case::cancelled ||
                error->errorCase() == VideoCompressionError::Case::interruptedByBackground)
                throw;
        }
    }
    // Every non-stop failure is reported as the error of the first, fullest attempt.
    std::rethrow_exception(firstError);
}

void CompressOrchestrator::stopOnCancellationOrInterruption(const std::exception_ptr& error) {
    // Stop cases that are already a VideoCompressionError are rethrown as the original exception
    // object.
    if (auto videoError = asVideoCompressionError(error)) {
        if (videoError->errorCase() == VideoCompressionError::Case::cancelled ||
            videoError->errorCase() == VideoCompressionError::Case::interruptedByBackground)
            std::rethrow_exception(error);
    }
    // Other exceptions that the compressor recognises as background interruptions are turned into
    // interruptedByBackground.
    if (isBackgroundInterruption(error)) throw VideoCompressionError::interruptedByBackground();
}

} // namespace VideoCore
