/*
 * Computes the encoder settings of one output from an inspection and a request. makePlan checks
 * the duration and the encoded size, then hands over to the archive model or the target-size
 * model, depending on the mode. The archive model builds a video rate from pixel count, frame
 * rate, preset and codec, bounded by a share of the source rate and by fixed limits. The
 * target-size model divides a byte budget over the duration into audio and video, and picks a
 * resolution cap from the video rate. Both models share scaledDimensions, targetFrameRate and
 * estimateFileSizeBytes, and refinedVideoBitRateForSecondPass rescales a rate whose first output
 * came out too large.
 */
#include "VideoCore/BitrateSolver/TargetBitrateSolver.h"

#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Support/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace VideoCore {

namespace {

constexpr double minPlanDurationSeconds = 0.05;
constexpr std::int64_t minEncodedSide = 2;

constexpr double fallbackFrameRate = 30;
constexpr double maxFrameRate = 240;
constexpr double minFrameRate = 15;
constexpr double standardFrameRate = 30;
// A target-size plan keeps a high frame rate only when its video rate can afford it.
constexpr std::int64_t highFrameRateMinVideoBitRateBps = 2'400'000;

constexpr double estimateOverheadFactor = 1.03;
constexpr std::int64_t minEstimateBytes = 1024;

// Archive model.
constexpr double modelReferenceFrameRate = 30;
constexpr double frameRateExponent = 0.58;
constexpr double hevcCodecFactor = 1.0;
constexpr double h264CodecFactor = 1.45;
constexpr double minArchiveSourceBitRateBps = 2'000'000;
constexpr std::int64_t maxArchiveVideoBitRateBps = 28'000'000;
constexpr std::int64_t minArchiveVideoBitRateBps = 450'000;
constexpr std::int64_t maxSpaceAudioCeilingBps = 96'000;
constexpr std::int64_t audioCeilingBps = 128'000;
constexpr double alreadyEfficientShare = 0.9;

// Target-size model.
constexpr double h264AutoCapDivisor = 1.35;
constexpr std::int64_t tightBudgetVideoBitRateBps = 450'000;
constexpr double secondPassHeadroom = 0.93;
constexpr double secondPassMinFactor = 0.35;
constexpr double secondPassMaxFactor = 0.92;

// Every double-to-integer conversion of a rate or size in this file goes through saturatingInt64.
std::int64_t truncated(double value) { return saturatingInt64(value); }

// Example: nominal 0 gives 30; nominal 10 is raised to 15; 300 falls to 240; 60 stays 60 only when
// high frame rates are allowed, otherwise it becomes 30.
double targetFrameRate(double nominalFrameRate, bool highFrameRateAllowed) {
    double rate = nominalFrameRate > 0 ? nominalFrameRate : fallbackFrameRate; // NaN takes the fallback too
    // The clamp to 15–240 comes before the high-frame-rate choice, so a 24 fps source keeps 24
    // either way.
    rate = std::max(std::min(rate, maxFrameRate), minFrameRate);
    return highFrameRateAllowed ? rate : std::min(rate, standardFrameRate);
}

// Audio of a target-size plan by the total rate; the source's own audio rate plays no part.
std::int64_t targetSizeAudioBitRate(double totalBitRate) {
    // Tiers by total rate: for example, 1,000,000 bps lands in the 96,000 tier and 250,000 bps in
    // the lowest one.
    if (totalBitRate >= 1'500'000) return 128'000;
    if (totalBitRate >= 600'000) return 96'000;
    if (totalBitRate >= 280'000) return 64'000;
    return 48'000;
}

// Maps a video rate to a short-side limit: 3,000,000 bps gives 1080 and 500,000 bps gives 480.
std::int64_t autoShortSideLimit(double rate) {
    if (rate >= 8'500'000) return 2160;
    if (rate >= 2'200'000) return 1080;
    if (rate >= 900'000) return 720;
    if (rate >= 400'000) return 480;
    return 360;
}

} // namespace

BitratePlan TargetBitrateSolver::makePlan(const VideoInspection& inspection, const CompressionRequest& request) const {
    // A duration that is not finite is refused like a too short one, so every conversion below is in range.
    if (!(inspection.durationSeconds > minPlanDurationSeconds) || !std::isfinite(inspection.durationSeconds))
        throw VideoCompressionError::invalidDuration();
    // A stored frame side below 2 is reported as a missing video track, not as a size error.
    if (inspection.encodedWidth < minEncodedSide || inspection.encodedHeight < minEncodedSide)
        throw VideoCompressionError::noVideoTrack();
    // A mode without an archive preset is taken to be a target-size mode, and its preset is
    // dereferenced directly.
    if (auto archive = request.mode.archivePreset()) return makeArchivePlan(inspection, *archive, request);
    return makeTargetSizePlan(inspection, *request.mode.targetSizePreset(), request);
}

BitratePlan TargetBitrateSolver::makeArchivePlan(const VideoInspection& inspection, ArchiveQualityPreset preset,
                                                 const CompressionRequest& request) const {
    VideoResolutionCap cap =
        request.resolutionCap == VideoResolutionCap::automatic ? defaultResolutionCap(preset) : request.resolutionCap;
    auto size = scaledDimensions(inspection.encodedWidth, inspection.encodedHeight, inspection.displayWidth,
                                 inspection.displayHeight, maxShortSide(cap));
    double frameRate = targetFrameRate(inspection.nominalFrameRate, request.preserveHighFrameRate);

    double codecFactor = request.codec == VideoCodecChoice::hevc ? hevcCodecFactor : h264CodecFactor;
    // Pixels × 30 × the preset's bits-per-pixel factor × (fps/30)^0.58 × the codec factor, with
    // the frame-rate term never below 1. For example, 1920×1080 at 60 fps with H.264 gives about
    // 134.9M × the preset factor.
    double modelRate = static_cast<double>(size.encodedWidth * size.encodedHeight) * modelReferenceFrameRate *
                       hevcBitsPerPixelFactor(preset) *
                       std::pow(std::max(frameRate / modelReferenceFrameRate, 1.0), frameRateExponent) * codecFactor;
    // When the source video rate is unknown, the file's average rate is used, floored at 2 Mbps:
    // 50,000,000 bytes over 100 s gives 4,000,000 bps, while 5,000,000 bytes over 100 s is raised
    // to 2,000,000.
    double sourceRate = inspection.videoBitRateBps > 0
                            ? static_cast<double>(inspection.videoBitRateBps)
                            : std::max(static_cast<double>(inspection.fileSizeBytes) * 8 / inspection.durationSeconds,
                                       minArchiveSourceBitRateBps);
    double sourceLimit = sourceRate * maxSourceBitrateRatio(preset);
    // The smaller of the model rate and the source limit is clamped to 450 kbps–28 Mbps, so the
    // floor can rise above the source limit.
    std::int64_t videoRate = std::clamp(truncated(std::min(sourceLimit, modelRate)), minArchiveVideoBitRateBps,
                                        maxArchiveVideoBitRateBps);

    std::int64_t audioRate = 0;
    if (inspection.hasAudio) {
        std::int64_t ceiling = preset == ArchiveQualityPreset::maxSpace ? maxSpaceAudioCeilingBps : audioCeilingBps;
        // A known source audio rate is capped at the ceiling (256k becomes 128k, or 96k for
        // maxSpace); an unknown rate takes the ceiling itself.
        audioRate = inspection.audioBitRateBps > 0 ? std::min(inspection.audioBitRateBps, ceiling) : ceiling;
    }

    std::int64_t estimate = estimateFileSizeBytes(inspection.durationSeconds, videoRate, audioRate);
    std::vector<std::string> warnings;
    // Example: an HEVC source of 100,000,000 bytes with an estimate of 92,000,000 is at least 90 %
    // of the source, so it gets the warning.
    if (inspection.isHEVC &&
        estimate >= truncated(static_cast<double>(inspection.fileSizeBytes) * alreadyEfficientShare))
        warnings.push_back("already_efficient_hevc");

    // targetMaxBytes stays empty, so an archive plan never leads the orchestrator into a second
    // pass.
    return BitratePlan{
        .encodedWidth = size.encodedWidth,
        .encodedHeight = size.encodedHeight,
        .displayWidth = size.displayWidth,
        .displayHeight = size.displayHeight,
        .videoBitRateBps = videoRate,
        .audioBitRateBps = audioRate,
        .targetFrameRate = frameRate,
        .codec = request.codec,
        .container = request.container,
        .estimatedOutputBytes = estimate,
        .targetMaxBytes = std::nullopt,
        .warnings = std::move(warnings),
    };
}

BitratePlan TargetBitrateSolver::makeTargetSizePlan(const VideoInspection& inspection, const TargetSizePreset& preset,
                                                    const CompressionRequest& request) const {
    std::int64_t targetBytes = preset.targetBytes();
    // Example: 10,000,000 bytes over 60 s gives 10M × 0.95 × 8 / 60 ≈ 1,266,666 bps; audio takes
    // 96,000, leaving a budget of 1,170,666.
    double totalRate = static_cast<double>(targetBytes) * containerSafetyFactor * 8 / inspection.durationSeconds;
    std::int64_t audioRate = inspection.hasAudio ? targetSizeAudioBitRate(totalRate) : 0;
    std::int64_t budget = truncated(totalRate) - audioRate;
    if (budget < minVideoBitRateBps) {
        // The size needed for minimum video plus audio, rounded up to a tenth of a MB. Example: 60
        // s with 48,000 audio gives 60 × 188,000 / 8 / 0.95 / 1e6 ≈ 1.48, reported as 1.5. The
        // audio used here is the tier picked from the too-small rate.
        double minimumMB = std::ceil(inspection.durationSeconds * static_cast<double>(audioRate + minVideoBitRateBps) *
                                     0.125 / containerSafetyFactor / 1'000'000 * 10) /
                           10;
        throw VideoCompressionError::targetTooSmallForDuration(minimumMB);
    }

    // A known source rate is raised to at least 140,000 and capped at the budget, so a plan never
    // asks for more than the source had: 800,000 against a budget of 1,170,666 stays 800,000.
    std::int64_t videoRate =
        inspection.videoBitRateBps > 0 ? std::min(std::max(inspection.videoBitRateBps, minVideoBitRateBps), budget) : budget;

    std::optional<std::int64_t> limit;
    if (request.resolutionCap == VideoResolutionCap::automatic) {
        double rate = static_cast<double>(videoRate);
        // H.264 needs more rate for the same cap: 2,900,000 / 1.35 ≈ 2,148,148, which gives 720
        // instead of 1080.
        if (request.codec == VideoCodecChoice::h264) rate /= h264AutoCapDivisor;
        limit = autoShortSideLimit(rate);
    } else {
        limit = maxShortSide(request.resolutionCap);
    }
    auto size = scaledDimensions(inspection.encodedWidth, inspection.encodedHeight, inspection.displayWidth,
                                 inspection.displayHeight, limit);
    double frameRate = targetFrameRate(inspection.nominalFrameRate,
                                       request.preserveHighFrameRate && videoRate >= highFrameRateMinVideoBitRateBps);

    std::vector<std::string> warnings;
    if (inspection.fileSizeBytes <= targetBytes) warnings.push_back("source_already_under_target");
    if (videoRate < tightBudgetVideoBitRateBps) warnings.push_back("tight_bitrate_budget");

    // Example: 60 s at 1,266,666 bps estimates 9,784,994 bytes. The cap at targetBytes keeps the
    // estimate from ever reporting a plan above its target.
    std::int64_t estimate =
        std::min(estimateFileSizeBytes(inspection.durationSeconds, videoRate, audioRate), targetBytes);
    return BitratePlan{
        .encodedWidth = size.encodedWidth,
        .encodedHeight = size.encodedHeight,
        .displayWidth = size.displayWidth,
        .displayHeight = size.displayHeight,
        .videoBitRateBps = videoRate,
        .audioBitRateBps = audioRate,
        .targetFrameRate = frameRate,
        .codec = request.codec,
        .container = request.container,
        .estimatedOutputBytes = estimate,
        .targetMaxBytes = targetBytes,
        .warnings = std::move(warnings),
    };
}

std::int64_t TargetBitrateSolver::refinedVideoBitRateForSecondPass(const BitratePlan& previousPlan,
                                                                   std::int64_t actualOutputBytes,
                                                                   std::int64_t targetMaxBytes) const {
    // With an unknown or empty size the previous rate is returned unchanged.
    if (actualOutputBytes <= 0 || targetMaxBytes <= 0) return previousPlan.videoBitRateBps;
    double ratio = static_cast<double>(targetMaxBytes) * secondPassHeadroom / static_cast<double>(actualOutputBytes);
    // Example: target 10,000,000 and actual 12,000,000 give 0.775, so 1,000,000 bps becomes
    // 775,000. An actual of 40,000,000 gives 0.2325, which is raised to 0.35.
    double factor = ratio < secondPassMinFactor ? secondPassMinFactor : std::min(ratio, secondPassMaxFactor);
    std::int64_t rate = truncated(static_cast<double>(previousPlan.videoBitRateBps) * factor);
    return rate <= minVideoBitRateBps ? minVideoBitRateBps : rate;
}

TargetBitrateSolver::ScaledDimensions TargetBitrateSolver::scaledDimensions(std::int64_t encodedWidth,
                                                                            std::int64_t encodedHeight,
                                                                            std::int64_t displayWidth,
                                                                            std::int64_t displayHeight,
                                                                            std::optional<std::int64_t> maxShortSide) {
    // The limit applies to the stored frame, and the display sizes follow by the same factor so a
    // rotated recording keeps its orientation.
    std::int64_t shortSide = std::min(encodedWidth, encodedHeight);
    // An absent limit, or one at or above the short side, leaves the sizes unscaled, though they
    // are still made even.
    const bool shrinks = maxShortSide && *maxShortSide < shortSide;
    const double factor = shrinks ? static_cast<double>(*maxShortSide) / static_cast<double>(shortSide) : 1;
    auto scaled = [&](std::int64_t side) {
        // Example: 1280×720 with limit 480 gives factor 2/3, so 1280 → 853.33 → 853 → 852 and 720
        // → 480.
        return evenAtLeastTwo(shrinks ? saturatingInt64(std::round(static_cast<double>(side) * factor)) : side);
    };
    return {
        .encodedWidth = scaled(encodedWidth),
        .encodedHeight = scaled(encodedHeight),
        .displayWidth = scaled(displayWidth),
        .displayHeight = scaled(displayHeight),
    };
}

// Example: 853 gives 852; 2, 1, 0 and negative sides all give 2.
std::int64_t TargetBitrateSolver::evenAtLeastTwo(std::int64_t side) { return side < 3 ? 2 : side - side % 2; }

std::int64_t TargetBitrateSolver::estimateFileSizeBytes(double durationSeconds, std::int64_t videoBitRateBps,
                                                        std::int64_t audioBitRateBps) {
    // Duration × total bits / 8 × 1.03: 60 s at 1,266,666 bps gives 9,499,995 × 1.03 ≈ 9,784,994
    // bytes.
    std::int64_t estimate =
        truncated(durationSeconds * static_cast<double>(videoBitRateBps + audioBitRateBps) * 0.125 * estimateOverheadFactor);
    return std::max(estimate, minEstimateBytes);
}

} // namespace VideoCore
