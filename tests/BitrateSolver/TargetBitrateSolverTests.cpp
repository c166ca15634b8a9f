/*
 * Tests TargetBitrateSolver, which turns a VideoInspection and a CompressionRequest into a
 * BitratePlan or throws a VideoCompressionError. Nearly every case starts from referenceSource and
 * changes one or two fields, so the expected numbers can be traced back to it. request fixes the
 * container and the other options and varies only mode, codec, resolution cap and the
 * high-frame-rate flag. planError turns a throwing makePlan into a value the tables can compare.
 * The tests also cover the static helpers for scaling, even frame sides, size estimation and the
 * second-pass rate correction.
 */
#include "VideoCore/BitrateSolver/TargetBitrateSolver.h"
#include "VideoCore/Models/VideoCompressionError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace VideoCore;

namespace {

// A one-minute 1080p30 H.264 recording with sound, the reference source of these cases.
VideoInspection referenceSource() {
    VideoInspection inspection{};
    inspection.url = "/videos/clip.mov";
    inspection.fileName = "clip.mov";
    inspection.fileSizeBytes = 150'000'000;
    inspection.durationSeconds = 60;
    inspection.encodedWidth = 1920;
    inspection.encodedHeight = 1080;
    inspection.displayWidth = 1920;
    inspection.displayHeight = 1080;
    inspection.nominalFrameRate = 30;
    inspection.videoBitRateBps = 20'000'000;
    inspection.audioBitRateBps = 256'000;
    inspection.codecName = "H.264";
    inspection.hasAudio = true;
    return inspection;
}

CompressionRequest request(CompressionMode mode, VideoCodecChoice codec = VideoCodecChoice::hevc,
                           VideoResolutionCap cap = VideoResolutionCap::automatic, bool highFrameRate = false) {
    return CompressionRequest{mode,  codec, VideoContainerFormat::mp4, cap, highFrameRate, MetadataPolicy::preserveTimeline,
                              false, std::nullopt};
}

const CompressionMode balanced = CompressionMode::archive(ArchiveQualityPreset::balanced);
const CompressionMode discord = CompressionMode::targetSize(TargetSizePreset::discord10MB());

// Returns the error makePlan throws. If it throws nothing, the failure is recorded and an
// exportFailed error is returned, so the caller's comparison fails instead of passing by accident.
VideoCompressionError planError(const VideoInspection& inspection, const CompressionRequest& request) {
    try {
        TargetBitrateSolver().makePlan(inspection, request);
    } catch (const VideoCompressionError& error) {
        return error;
    }
    ADD_FAILURE() << "the plan did not fail";
    return VideoCompressionError::exportFailed("no error");
}

} // namespace

TEST(TargetBitrateSolver, WorkedPlansMatchExactly) {
    struct Case {
        const char* name;
        CompressionMode mode;
        BitratePlan expected;
    };
    // The balanced rate works out as 1920 × 1080 × 30 × 0.055 = 3,421,440. The discord budget is
    // 10,000,000 bytes × 8 / 60 s × 0.95 = 1,266,666 bps in total, and subtracting 96,000 for
    // audio leaves 1,170,666 for video. Each estimate is (video + audio) × duration / 8 × 1.03.
    // For discord: 1,266,666 × 60 / 8 = 9,499,995, × 1.03 = 9,784,994.
    const std::vector<Case> cases = {
        {"archive balanced keeps 1080p30", balanced,
         BitratePlan{.encodedWidth = 1920,
                     .encodedHeight = 1080,
                     .displayWidth = 1920,
                     .displayHeight = 1080,
                     .videoBitRateBps = 3'421'440,
                     .audioBitRateBps = 128'000,
                     .targetFrameRate = 30,
                     .codec = VideoCodecChoice::hevc,
                     .container = VideoContainerFormat::mp4,
                     .estimatedOutputBytes = 27'419'424,
                     .targetMaxBytes = std::nullopt,
                     .warnings = {}}},
        {"discord target scales to 720p", discord,
         BitratePlan{.encodedWidth = 1280,
                     .encodedHeight = 720,
                     .displayWidth = 1280,
                     .displayHeight = 720,
                     .videoBitRateBps = 1'170'666,
                     .audioBitRateBps = 96'000,
                     .targetFrameRate = 30,
                     .codec = VideoCodecChoice::hevc,
                     .container = VideoContainerFormat::mp4,
                     .estimatedOutputBytes = 9'784'994,
                     .targetMaxBytes = 10'000'000,
                     .warnings = {}}},
    };
    // The same referenceSource is used for both modes, so only the mode explains the differences
    // in size, rates and targetMaxBytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TargetBitrateSolver().makePlan(referenceSource(), request(c.mode)), c.expected);
    }
}

TEST(TargetBitrateSolver, RefusesWhatCannotBePlanned) {
    auto tenMinutes = referenceSource();
    tenMinutes.durationSeconds = 600;
    auto edgeDuration = referenceSource();
    edgeDuration.durationSeconds = 0.05;
    auto nanDuration = referenceSource();
    nanDuration.durationSeconds = std::numeric_limits<double>::quiet_NaN();
    auto infiniteDuration = referenceSource();
    infiniteDuration.durationSeconds = std::numeric_limits<double>::infinity();
    auto thinAndShort = referenceSource();
    thinAndShort.encodedWidth = 1;
    thinAndShort.durationSeconds = 0.05;
    auto thin = referenceSource();
    thin.encodedWidth = 1;
    auto flat = referenceSource();
    flat.encodedHeight = 0;

    struct Case {
        const char* name;
        VideoInspection inspection;
        CompressionMode mode;
        VideoCompressionError::Case expected;
    };
    // A duration of 0.05 s is refused, so a duration must be strictly greater than that. A
    // one-pixel width or a zero height is reported as noVideoTrack, not as a scaling problem.
    const std::vector<Case> cases = {
        {"duration of exactly 0.05 s", edgeDuration, balanced, VideoCompressionError::Case::invalidDuration},
        {"duration not a number", nanDuration, discord, VideoCompressionError::Case::invalidDuration},
        {"infinite duration", infiniteDuration, discord, VideoCompressionError::Case::invalidDuration},
        {"duration is tested before the size", thinAndShort, balanced, VideoCompressionError::Case::invalidDuration},
        {"one pixel wide", thin, balanced, VideoCompressionError::Case::noVideoTrack},
        {"no height", flat, discord, VideoCompressionError::Case::noVideoTrack},
        {"ten minutes into 10 MB", tenMinutes, discord, VideoCompressionError::Case::targetTooSmallForDuration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(planError(c.inspection, request(c.mode)).errorCase(), c.expected);
    }

    // The error carries the smallest workable size as a number and also puts it into its message
    // text.
    auto tooSmall = planError(tenMinutes, request(discord));
    EXPECT_DOUBLE_EQ(tooSmall.minRecommendedMB(), 14.9);
    EXPECT_NE(std::string(tooSmall.what()).find("14.9"), std::string::npos) << tooSmall.what();
}

TEST(TargetBitrateSolver, SecondPassRateStaysBetween35And92Percent) {
    auto plan = TargetBitrateSolver().makePlan(referenceSource(), request(discord));
    struct Case {
        const char* name;
        std::int64_t actual;
        std::int64_t target;
        std::int64_t expected;
    };
    // The rate is multiplied by target / actual × 0.93, clamped to [0.35, 0.92]. For 10 % over:
    // 10/11 × 0.93 ≈ 0.8455, and 1,170,666 × 0.8455 truncates to 989,744. For four times over:
    // 0.25 × 0.93 = 0.2325, raised to 0.35, giving 409,733. Under the target, 10/9 × 0.93 ≈ 1.033
    // is cut to 0.92, giving 1,077,012. A zero actual or target leaves the rate unchanged.
    const std::vector<Case> cases = {
        {"10 % over", 11'000'000, 10'000'000, 989'744},
        {"four times over takes the 0.35 floor", 40'000'000, 10'000'000, 409'733},
        {"under the target takes the 0.92 ceiling", 9'000'000, 10'000'000, 1'077'012},
        {"exactly the 0.35 ratio", 26'571'428, 10'000'000, 409'733},
        {"no output size keeps the rate", 0, 10'000'000, 1'170'666},
        {"no target keeps the rate", 11'000'000, 0, 1'170'666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TargetBitrateSolver().refinedVideoBitRateForSecondPass(plan, c.actual, c.target), c.expected);
    }

    // 300,000 × 0.35 = 105,000 is below 140,000, so the refined rate is lifted to that floor.
    auto slow = plan;
    slow.videoBitRateBps = 300'000;
    EXPECT_EQ(TargetBitrateSolver().refinedVideoBitRateForSecondPass(slow, 40'000'000, 10'000'000), 140'000);
}

TEST(TargetBitrateSolver, ScalesTheShortSideAndKeepsSizesEven) {
    using Size = TargetBitrateSolver::ScaledDimensions;
    struct Case {
        const char* name;
        Size source;
        std::optional<std::int64_t> limit;
        Size expected;
    };
    // The limit is applied to the short side, and the display size is scaled by the same factor,
    // so a portrait display keeps its orientation. In the last case the factor is 0.5: 1001 gives
    // 500.5, which rounds to 501 and is then evened down to 500.
    const std::vector<Case> cases = {
        {"portrait recording keeps its orientation", {1920, 1080, 1080, 1920}, 720, {1280, 720, 720, 1280}},
        {"odd sizes without a limit", {1279, 721, 1279, 721}, std::nullopt, {1278, 720, 1278, 720}},
        {"one pixel becomes two", {1, 1, 1, 1}, std::nullopt, {2, 2, 2, 2}},
        {"a limit equal to the short side", {1920, 1080, 1920, 1080}, 1080, {1920, 1080, 1920, 1080}},
        {"never enlarges", {640, 360, 640, 360}, 2160, {640, 360, 640, 360}},
        {"rounds halves away from zero then evens", {1001, 1000, 1001, 1000}, 500, {500, 500, 500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TargetBitrateSolver::scaledDimensions(c.source.encodedWidth, c.source.encodedHeight,
                                                        c.source.displayWidth, c.source.displayHeight, c.limit),
                  c.expected);
    }
}

TEST(TargetBitrateSolver, FrameSidesAreEvenAndAtLeastTwo) {
    struct Case {
        std::int64_t side;
        std::int64_t expected;
    };
    // Odd values lose one (5 becomes 4, 1079 becomes 1078), and anything below 2, including
    // negatives, becomes 2.
    const std::vector<Case> cases = {{-3, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {1079, 1078}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(TargetBitrateSolver::evenAtLeastTwo(c.side), c.expected);
    }
}

TEST(TargetBitrateSolver, WarnsAtTheExactThresholds) {
    auto hevc = [](std::int64_t fileSize) {
        auto source = referenceSource();
        source.isHEVC = true;
        source.fileSizeBytes = fileSize;
        return source;
    };
    // Varying only the file size and video rate isolates the two target-size warnings. The plan
    // keeps the source's video rate when it is below the budget, so videoRate decides
    // tight_bitrate_budget.
    auto underTarget = [](std::int64_t fileSize, std::int64_t videoRate) {
        auto source = referenceSource();
        source.fileSizeBytes = fileSize;
        source.videoBitRateBps = videoRate;
        return source;
    };
    auto silent = [](double durationSeconds) {
        auto source = referenceSource();
        source.durationSeconds = durationSeconds;
        source.hasAudio = false;
        return source;
    };
    using Warnings = std::vector<std::string>;
    struct Case {
        const char* name;
        VideoInspection inspection;
        CompressionMode mode;
        Warnings expected;
    };
    // The archive estimate of the reference source is 27,419,424 bytes; 90 % of 30,466,027 truncates to it.
    const std::vector<Case> cases = {
        {"estimate equal to 90 % of an HEVC source", hevc(30'466'027), balanced, {"already_efficient_hevc"}},
        {"estimate one byte under 90 %", hevc(30'466'028), balanced, {}},
        {"source exactly the target size", underTarget(10'000'000, 20'000'000), discord, {"source_already_under_target"}},
        {"video rate of exactly 450,000", underTarget(10'000'001, 450'000), discord, {}},
        {"video rate just under 450,000", underTarget(10'000'001, 449'999), discord, {"tight_bitrate_budget"}},
        {"both target-size warnings in order", underTarget(900'000, 300'000), discord,
         {"source_already_under_target", "tight_bitrate_budget"}},
        // 7 MB over 380 s is a total of exactly 140,000: the video budget is just enough, not too small.
        {"silent video budget of exactly 140,000", silent(380),
         CompressionMode::targetSize(TargetSizePreset::custom(7)), {"tight_bitrate_budget"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TargetBitrateSolver().makePlan(c.inspection, request(c.mode)).warnings, c.expected);
    }
}

TEST(TargetBitrateSolver, ChoosesResolutionFrameRateAndAudio) {
    auto uhd = referenceSource();
    uhd.encodedWidth = uhd.displayWidth = 3840;
    uhd.encodedHeight = uhd.displayHeight = 2160;
    uhd.videoBitRateBps = 9'000'000;
    // A 2000 MB target leaves the budget far above the source rate, so the plan keeps the source's
    // video rate and other limits decide the result.
    auto big = CompressionMode::targetSize(TargetSizePreset::custom(2000));
    auto sixty = [](std::int64_t videoRate) {
        auto source = referenceSource();
        source.nominalFrameRate = 60;
        source.videoBitRateBps = videoRate;
        return source;
    };
    auto withAudio = [](bool hasAudio, std::int64_t audioRate) {
        auto source = referenceSource();
        source.hasAudio = hasAudio;
        source.audioBitRateBps = audioRate;
        return source;
    };
    auto frameRate = [](double rate) {
        auto source = referenceSource();
        source.nominalFrameRate = rate;
        return source;
    };
    auto noDataRate = referenceSource();
    noDataRate.videoBitRateBps = 0;
    noDataRate.fileSizeBytes = 6'000'000; // 800 kbps over a minute: the 2 Mbps floor applies

    struct Case {
        const char* name;
        VideoInspection inspection;
        CompressionRequest request;
        std::int64_t width, height;
        double frameRate;
        std::int64_t videoRate, audioRate;
    };
    // In the 480p case, 1920 × 480 / 1080 = 853.33 rounds to 853, which is evened down to 852. A
    // target-size plan keeps 60 fps only when the flag is set and the video rate is at least
    // 2,400,000. A frame rate of 0 becomes 30, and rates below 15 are raised to 15. Audio is the
    // smaller of the source rate and the ceiling, takes the ceiling when the source rate is 0, and
    // is 0 without sound.
    const std::vector<Case> cases = {
        {"h264 at 9 Mbps caps at 1080", uhd, request(big, VideoCodecChoice::h264), 1920, 1080, 30, 9'000'000, 128'000},
        {"hevc at 9 Mbps keeps 2160", uhd, request(big), 3840, 2160, 30, 9'000'000, 128'000},
        {"archive keeps 60 fps when asked", sixty(20'000'000),
         request(balanced, VideoCodecChoice::hevc, VideoResolutionCap::automatic, true), 1920, 1080, 60, 5'114'537,
         128'000},
        {"archive caps 60 fps by default", sixty(20'000'000), request(balanced), 1920, 1080, 30, 3'421'440, 128'000},
        {"target size keeps 60 fps at 2.4 Mbps", sixty(2'400'000),
         request(big, VideoCodecChoice::hevc, VideoResolutionCap::original, true), 1920, 1080, 60, 2'400'000, 128'000},
        {"target size caps 60 fps below 2.4 Mbps", sixty(2'399'999),
         request(big, VideoCodecChoice::hevc, VideoResolutionCap::original, true), 1920, 1080, 30, 2'399'999, 128'000},
        {"24 fps stays", frameRate(24), request(balanced), 1920, 1080, 24, 3'421'440, 128'000},
        {"unknown frame rate is 30", frameRate(0), request(balanced), 1920, 1080, 30, 3'421'440, 128'000},
        {"slow frame rate is raised to 15", frameRate(5), request(balanced), 1920, 1080, 15, 3'421'440, 128'000},
        {"no sound, no audio rate", withAudio(false, 256'000), request(balanced), 1920, 1080, 30, 3'421'440, 0},
        {"unknown audio rate takes the ceiling", withAudio(true, 0), request(balanced), 1920, 1080, 30, 3'421'440,
         128'000},
        {"low audio rate is kept", withAudio(true, 64'000), request(balanced), 1920, 1080, 30, 3'421'440, 64'000},
        // 921,600 x 30 x 0.036 is just under 995,328 in double precision and truncates.
        {"maxSpace caps audio at 96 kbps", withAudio(true, 256'000),
         request(CompressionMode::archive(ArchiveQualityPreset::maxSpace)), 1280, 720, 30, 995'327, 96'000},
        {"unknown data rate falls back to at least 2 Mbps", noDataRate, request(balanced), 1920, 1080, 30, 900'000,
         128'000},
        {"explicit 480p cap", referenceSource(), request(discord, VideoCodecChoice::hevc, VideoResolutionCap::sd480p),
         852, 480, 30, 1'170'666, 96'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = TargetBitrateSolver().makePlan(c.inspection, c.request);
        EXPECT_EQ(plan.encodedWidth, c.width);
        EXPECT_EQ(plan.encodedHeight, c.height);
        EXPECT_DOUBLE_EQ(plan.targetFrameRate, c.frameRate);
        EXPECT_EQ(plan.videoBitRateBps, c.videoRate);
        EXPECT_EQ(plan.audioBitRateBps, c.audioRate);
    }
}

// The sound of a target-size plan steps up with the total rate, each step reached at its exact
// total (these sizes and durations give it exactly in double precision).
TEST(TargetBitrateSolver, TargetSizeAudioStepsAreReachedAtTheirExactTotals) {
    struct Case {
        const char* name;
        double megabytes;
        double durationSeconds;
        std::int64_t audioRate;
    };
    // Each total is 8 × megabytes × 1,000,000 / duration × 0.95. For example, 15 MB over 76 s
    // gives 120,000,000 / 76 × 0.95 = 1,500,000. Each case sits exactly on a step, so a total
    // reaching a step's value takes that step's rate.
    const std::vector<Case> cases = {
        {"total of exactly 1,500,000", 15, 76, 128'000},
        {"total of exactly 600,000", 3, 38, 96'000},
        {"total of exactly 280,000", 7, 190, 64'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = referenceSource();
        source.durationSeconds = c.durationSeconds;
        const auto mode = CompressionMode::targetSize(TargetSizePreset::custom(c.megabytes));
        const auto plan = TargetBitrateSolver().makePlan(source, request(mode));
        EXPECT_EQ(plan.audioBitRateBps, c.audioRate);
    }
}

TEST(TargetBitrateSolver, EstimatesSizeWithAFloor) {
    // 140,000 / 8 = 17,500 bytes, × 1.03 = 18,025. With no rate at all, the result is raised to
    // 1024 bytes.
    EXPECT_EQ(TargetBitrateSolver::estimateFileSizeBytes(0.06, 0, 0), 1024);
    EXPECT_EQ(TargetBitrateSolver::estimateFileSizeBytes(1, 140'000, 0), 18'025);
    EXPECT_EQ(TargetBitrateSolver::estimateFileSizeBytes(60, 3'421'440, 128'000), 27'419'424);
}
