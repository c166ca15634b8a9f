#include "VideoCore/Engine/CompressOrchestrator.h"

#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/NumberFormat.h"
#include "VideoCore/Platform/TemporaryFiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace VideoCore {

namespace {

constexpr double secondPassProgressOffset = 0.85;
constexpr double secondPassProgressScale = 0.15;

// A time in seconds as the platform's time values hold it: a whole number of 1/600 s.
double onTimescale(double seconds) {
    constexpr double timescale = CompressOrchestrator::previewTimescale;
    return static_cast<double>(saturatingInt64(std::round(seconds * timescale))) / timescale;
}

void removeIgnoringErrors(const std::filesystem::path& url) {
    std::error_code ignored;
    std::filesystem::remove(url, ignored);
}

const VideoCompressionError* asVideoCompressionError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const VideoCompressionError& videoError) {
        return &videoError; // the exception object lives as long as `error`
    } catch (...) {
        return nullptr;
    }
}

bool isBackgroundInterruption(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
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

    const bool isPreview = request.previewWindowSeconds.has_value();
    const auto range = previewRange(inspection.durationSeconds, request.previewWindowSeconds);
    const double effectiveDuration = range ? range->durationSeconds : inspection.durationSeconds;
    const bool targetSize = !request.mode.isArchive();

    TranscodePassParameters first{sourceURL,         inspection, firstPlan, request.metadataPolicy, range,
                                  effectiveDuration, 0,
                                  !isPreview && targetSize ? firstPassShareOfTargetSizeJob : 1.0,
                                  true,              true};
    std::filesystem::path keptURL = runWithRetries(first, onProgress, cancellation);
    std::int64_t keptBytes = fileSize_(keptURL);
    BitratePlan keptPlan = firstPlan;
    std::int64_t passesUsed = 1;

    if (!isPreview && firstPlan.targetMaxBytes && keptBytes > *firstPlan.targetMaxBytes) {
        // The first output names no result while the second pass runs: it goes if that pass fails.
        TemporaryFileGuard firstOutput(keptURL);
        cancellation.checkCancellation();

        BitratePlan secondPlan = firstPlan;
        secondPlan.videoBitRateBps =
            solver_.refinedVideoBitRateForSecondPass(firstPlan, keptBytes, *firstPlan.targetMaxBytes);
        secondPlan.estimatedOutputBytes = TargetBitrateSolver::estimateFileSizeBytes(
            inspection.durationSeconds, secondPlan.videoBitRateBps, secondPlan.audioBitRateBps);
        secondPlan.warnings.push_back("second_pass_converged");

        TranscodePassParameters second{sourceURL,  inspection, secondPlan, request.metadataPolicy,
                                       std::nullopt, inspection.durationSeconds, secondPassProgressOffset,
                                       secondPassProgressScale, true, true};
        std::filesystem::path secondURL = runWithRetries(second, onProgress, cancellation);
        std::int64_t secondBytes = fileSize_(secondURL);
        if (secondBytes < keptBytes) {
            keptURL = secondURL;
            keptBytes = secondBytes;
            keptPlan = std::move(secondPlan);
            passesUsed = 2;
        } else {
            firstOutput.release();
            removeIgnoringErrors(secondURL);
        }
    }

    if (!isPreview && request.mode.isArchive() && request.rejectIfNotSmaller && keptBytes >= inspection.fileSizeBytes) {
        removeIgnoringErrors(keptURL);
        throw VideoCompressionError::outputNotSmallerThanSource(inspection.fileSizeBytes, keptBytes);
    }

    if (onProgress) onProgress(1.0);

    std::optional<VideoInspection> outputInspection;
    try {
        outputInspection = inspect_(keptURL);
    } catch (...) {
        // An output that cannot be inspected is still the job's output.
    }

    std::optional<Date> creationDate;
    if (outputInspection && outputInspection->creationDate)
        creationDate = outputInspection->creationDate;
    else if (request.metadataPolicy != MetadataPolicy::stripAllPrivacy)
        creationDate = inspection.creationDate;

    return CompressionResult{
        keptURL,
        inspection.fileSizeBytes,
        keptBytes,
        std::chrono::duration<double>(std::chrono::system_clock::now() - startTime).count(),
        passesUsed,
        std::move(keptPlan),
        inspection.hasGPS,
        outputInspection ? outputInspection->hasGPS : false,
        creationDate,
        isPreview,
    };
}

std::filesystem::path CompressOrchestrator::runWithRetries(TranscodePassParameters parameters,
                                                           const ProgressCallback& onProgress,
                                                           const CancellationToken& cancellation) const {
    std::exception_ptr firstError;
    parameters.includeAudio = true;
    parameters.attachMetadata = true;
    try {
        return runPass_(parameters, onProgress, cancellation);
    } catch (...) {
        firstError = std::current_exception();
    }
    stopOnCancellationOrInterruption(firstError);
    cancellation.checkCancellation();

    parameters.attachMetadata = false;
    try {
        return runPass_(parameters, onProgress, cancellation);
    } catch (...) {
        stopOnCancellationOrInterruption(std::current_exception());
    }
    if (!parameters.inspection.hasAudio) std::rethrow_exception(firstError);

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
    std::rethrow_exception(firstError);
}

void CompressOrchestrator::stopOnCancellationOrInterruption(const std::exception_ptr& error) {
    if (auto videoError = asVideoCompressionError(error)) {
        if (videoError->errorCase() == VideoCompressionError::Case::cancelled ||
            videoError->errorCase() == VideoCompressionError::Case::interruptedByBackground)
            std::rethrow_exception(error);
    }
    if (isBackgroundInterruption(error)) throw VideoCompressionError::interruptedByBackground();
}

} // namespace VideoCore
