/*
 * Tests CompressOrchestrator::compress and previewRange through a FakeJob that supplies the
 * orchestrator's three dependencies: an inspector, a pass runner that plays back a script of
 * output sizes or exceptions, and a file-size reader. Each test fills the script and calls
 * compress. It then checks the recorded pass parameters, the progress values, the result and which
 * output files remain on disk. Together the tests pin down the preview slice, the second pass for
 * a target size that was exceeded, the rejection of archive outputs that are not smaller, the
 * retry ladder, cancellation, and the privacy facts in the result.
 */
#include "VideoCore/Engine/CompressOrchestrator.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/PlatformError.h"

#include "Fixtures/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

using namespace VideoCore;
using TamsioTest::TemporaryFolder;
using testing::DoubleNear;
using testing::Pointwise;

namespace {

using Date = std::chrono::system_clock::time_point;
// A fixed source creation date, so results can be compared exactly. The privacy test shifts it by
// an hour to tell the output's date apart from the source's.
const Date sourceDate = Date(std::chrono::seconds(1'709'288'430));

// A 60 s, 150'000'000-byte 1080p30 H.264 clip with sound and GPS. Tests that recompute a plan with
// TargetBitrateSolver depend on these exact numbers.
VideoInspection sixtySecondSource(const std::filesystem::path& url) {
    VideoInspection inspection{};
    inspection.url = url;
    inspection.fileName = url.filename().string();
    inspection.fileSizeBytes = 150'000'000;
    inspection.durationSeconds = 60;
    inspection.encodedWidth = inspection.displayWidth = 1920;
    inspection.encodedHeight = inspection.displayHeight = 1080;
    inspection.nominalFrameRate = 30;
    inspection.videoBitRateBps = 20'000'000;
    inspection.audioBitRateBps = 256'000;
    inspection.codecName = "H.264";
    inspection.hasAudio = true;
    inspection.hasGPS = true;
    inspection.creationDate = sourceDate;
    return inspection;
}

// Builds an HEVC-in-MP4 request with an automatic resolution cap. `preview` is the preview window
// in seconds, and `reject` turns on the rule that refuses an archive output which is not smaller
// than the source.
CompressionRequest request(CompressionMode mode, std::optional<double> preview = std::nullopt, bool reject = false,
                           MetadataPolicy policy = MetadataPolicy::preserveTimeline) {
    return CompressionRequest{mode,   VideoCodecChoice::hevc, VideoContainerFormat::mp4, VideoResolutionCap::automatic,
                              false,  policy,                 reject,                    preview};
}

// A target-size mode whose target the tests treat as 10'000'000 bytes.
const CompressionMode discord = CompressionMode::targetSize(TargetSizePreset::discord10MB());
const CompressionMode balanced = CompressionMode::archive(ArchiveQualityPreset::balanced);

// What one attempt of a pass does: write an output of this many bytes, or throw.
using Attempt = std::variant<std::int64_t, std::exception_ptr>;

// Wraps an error as an attempt outcome, which runPass rethrows when that attempt comes up.
template <typename E>
Attempt fails(E error) {
    return std::make_exception_ptr(error);
}

// A compress job whose passes are stand-ins: each attempt takes the next scripted outcome and
// reports the progress a real pass would (its first, middle and last sample).
struct FakeJob {
    // Owns the source path and every output, so all the job's files go away with the job.
    TemporaryFolder folder;
    std::filesystem::path sourceURL = folder / "source.mov";
    VideoInspection source = sixtySecondSource(sourceURL);
    // Consumed front to back, one outcome per attempt.
    std::deque<Attempt> script;
    // Records every attempt, including those that threw. `outputs` holds only the files actually
    // written.
    std::vector<TranscodePassParameters> attempts;
    std::vector<std::filesystem::path> outputs;
    std::optional<VideoInspection> outputInspection; // none: the output cannot be inspected
    std::vector<double> progress;
    CancellationToken cancellation;
    // Runs after an attempt's outcome is taken but before it is thrown or written, so a test can
    // cancel during an attempt.
    std::function<void()> afterEachAttempt;

    // Built afresh for each compress call. The lambdas capture `this`, so the FakeJob must outlive
    // the orchestrator. The inspector returns the source for the source path, otherwise
    // outputInspection, and otherwise throws the PlatformError an unreadable file would.
    CompressOrchestrator orchestrator() {
        return CompressOrchestrator(
            [this](const std::filesystem::path& url) -> VideoInspection {
                if (url == sourceURL) return source;
                if (outputInspection) return *outputInspection;
                throw PlatformError("Invalid data found when processing input", "FFmpeg", -1094995529);
            },
            [this](const TranscodePassParameters& parameters, const ProgressCallback& onProgress,
                   const CancellationToken&) { return runPass(parameters, onProgress); },
            [](const std::filesystem::path& url) -> std::int64_t {
                std::error_code error;
                auto size = std::filesystem::file_size(url, error);
                // A missing file reads as size 0 instead of throwing.
                return error ? 0 : static_cast<std::int64_t>(size);
            });
    }

    std::filesystem::path runPass(const TranscodePassParameters& parameters, const ProgressCallback& onProgress) {
        attempts.push_back(parameters);
        // An attempt beyond the script fails loudly, and its logic_error text then shows up in the
        // tests' error comparisons.
        if (script.empty()) throw std::logic_error("no more attempts scripted");
        Attempt outcome = script.front();
        script.pop_front();
        if (afterEachAttempt) afterEachAttempt();
        if (auto* error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
        // Reports offset + scale × {0, 0.5, 1}, capped at 0.99 so that only the orchestrator
        // itself can report 1.0. For example, offset 0.85 and scale 0.15 give 0.85, 0.925 and
        // 0.99, the last one capped from 1.0.
        for (double fraction : {0.0, 0.5, 1.0})
            onProgress(std::min(parameters.progressOffset + parameters.progressScale * fraction, 0.99));
        // Names are numbered by the outputs written so far, so a failed attempt uses up no number.
        auto url = folder / ("Tamsio_" + std::to_string(outputs.size()) + ".mp4");
        TamsioTest::writeFile(url, "");
        // Gives the file exactly the scripted byte count without writing any content, and the size
        // lambda then reads that count back.
        std::filesystem::resize_file(url, static_cast<std::uintmax_t>(std::get<std::int64_t>(outcome)));
        outputs.push_back(url);
        return url;
    }

    // Collects every progress value the orchestrator reports into `progress`.
    CompressionResult compress(const CompressionRequest& request) {
        return orchestrator().compress(sourceURL, request, [this](double value) { progress.push_back(value); },
                                       cancellation);
    }
};

// Runs `run` and returns whatever it threw, or null when it returned normally.
std::exception_ptr capture(const std::function<void()>& run) {
    try {
        run();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Returns the what() text of a std::exception, or "no error" for null. An exception of any other
// type propagates out.
std::string describe(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    }
    return "no error";
}

} // namespace

// The slice is centred and both ends are on 1/600 s ticks. For 60 s with a 5 s window the start is
// (60 − 5) / 2 = 27.5. In the last case, 3.00049 × 600 = 1800.29 rounds to 1800 ticks, which is
// 3.0 s. The start of about 3.4998 s × 600 ≈ 2099.9 rounds to 2100 ticks, which is 3.5 s. There is
// no slice when the window is missing, zero or less, or not shorter than the video.
TEST(CompressOrchestrator, PreviewRangeIsACentredSliceOnThe600Timescale) {
    struct Case {
        const char* name;
        double duration;
        std::optional<double> window;
        std::optional<TimeRange> expected;
    };
    const std::vector<Case> cases = {
        {"60 s with a 5 s window", 60, 5, TimeRange{27.5, 5}},
        {"window not shorter than the video", 4, 5, std::nullopt},
        {"window equal to the video", 5, 5, std::nullopt},
        {"window of zero", 60, 0, std::nullopt},
        {"negative window", 60, -3, std::nullopt},
        {"no window", 60, std::nullopt, std::nullopt},
        {"start and length rounded to 1/600 s", 10.0001, 3.00049, TimeRange{3.5, 3.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompressOrchestrator::previewRange(c.duration, c.window), c.expected);
    }
}

TEST(CompressOrchestrator, APreviewIsOnePassOverTheSliceWithoutSecondPassOrReject) {
    struct Case {
        const char* name;
        CompressionRequest request;
        std::optional<TimeRange> range;
        double effectiveDuration;
    };
    const std::vector<Case> cases = {
        {"target size over its target", request(discord, 5.0), TimeRange{27.5, 5}, 5},
        {"archive larger than the source", request(balanced, 5.0, true), TimeRange{27.5, 5}, 5},
        {"window of zero encodes the whole file", request(discord, 0.0), std::nullopt, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeJob job;
        // 200'000'000 bytes is over both the 10 MB target and the 150 MB source. A preview still
        // gets neither a second pass nor a rejection, and a second attempt would throw because the
        // script has no more outcomes.
        job.script = {std::int64_t{200'000'000}};
        auto result = job.compress(c.request);
        ASSERT_EQ(job.attempts.size(), 1u);
        EXPECT_EQ(job.attempts[0].timeRange, c.range);
        // A window of zero yields no range, so the whole 60 s is encoded, yet the result still
        // counts as a preview.
        EXPECT_DOUBLE_EQ(job.attempts[0].effectiveDuration, c.effectiveDuration);
        EXPECT_DOUBLE_EQ(job.attempts[0].progressScale, 1.0);
        EXPECT_TRUE(result.wasPreview);
        EXPECT_EQ(result.passesUsed, 1);
        EXPECT_EQ(result.compressedSizeBytes, 200'000'000);
        // The preview is encoded with the plan made for the whole file.
        EXPECT_EQ(result.plan, TargetBitrateSolver().makePlan(job.source, c.request));
    }
}

// Meeting the target exactly is enough, so no second pass runs. A second output is kept only when
// it is strictly smaller than the first, and passesUsed counts the pass whose output was kept, not
// the passes that ran.
TEST(CompressOrchestrator, SecondPassRunsOnlyOverTheTargetAndKeepsTheSmallerOutput) {
    struct Case {
        const char* name;
        std::vector<Attempt> script;
        std::size_t passes;
        std::int64_t passesUsed;
        std::int64_t keptBytes;
    };
    const std::vector<Case> cases = {
        {"exactly the target", {std::int64_t{10'000'000}}, 1, 1, 10'000'000},
        {"one byte over, second smaller", {std::int64_t{10'000'001}, std::int64_t{9'000'000}}, 2, 2, 9'000'000},
        {"second of the same size is dropped", {std::int64_t{11'000'000}, std::int64_t{11'000'000}}, 2, 1,
         11'000'000},
        {"second larger is dropped", {std::int64_t{11'000'000}, std::int64_t{12'000'000}}, 2, 1, 11'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeJob job;
        job.script.assign(c.script.begin(), c.script.end());
        auto result = job.compress(request(discord));
        ASSERT_EQ(job.attempts.size(), c.passes);
        EXPECT_EQ(result.passesUsed, c.passesUsed);
        EXPECT_EQ(result.compressedSizeBytes, c.keptBytes);
        EXPECT_TRUE(std::filesystem::exists(result.outputURL));
        // Only the kept output is left on disk, and the other pass's file has been deleted.
        for (const auto& output : job.outputs)
            EXPECT_EQ(std::filesystem::exists(output), output == result.outputURL) << output; // the other is gone

        auto firstPlan = TargetBitrateSolver().makePlan(job.source, request(discord));
        // In a target-size job the first pass takes the progress span 0–0.85 and the second pass
        // takes 0.85–1.0.
        EXPECT_DOUBLE_EQ(job.attempts[0].progressScale, 0.85);
        if (c.passes == 2) {
            const auto& second = job.attempts[1];
            EXPECT_DOUBLE_EQ(second.progressOffset, 0.85);
            EXPECT_DOUBLE_EQ(second.progressScale, 0.15);
            EXPECT_FALSE(second.timeRange);
            EXPECT_DOUBLE_EQ(second.effectiveDuration, 60);
            // The second pass's rate is the solver's refinement from the first output's size and
            // the 10'000'000-byte target.
            auto expectedRate = TargetBitrateSolver().refinedVideoBitRateForSecondPass(
                firstPlan, std::get<std::int64_t>(c.script[0]), 10'000'000);
            EXPECT_EQ(second.plan.videoBitRateBps, expectedRate);
            EXPECT_EQ(second.plan.warnings, std::vector<std::string>{"second_pass_converged"});
            // The estimate is recomputed from the refined rate as (rate + 96'000) bits per second
            // × 60 s × 0.125 bytes per bit × 1.03.
            EXPECT_EQ(second.plan.estimatedOutputBytes,
                      static_cast<std::int64_t>(static_cast<double>(expectedRate + 96'000) * 60 * 0.125 * 1.03));
            EXPECT_EQ(second.plan.targetMaxBytes, firstPlan.targetMaxBytes);
        }
        // The result carries the second pass's plan only when that pass's output was kept.
        EXPECT_EQ(result.plan, c.passesUsed == 2 ? job.attempts[1].plan : firstPlan);
    }
}

// An output as large as the 150'000'000-byte source is rejected, while one byte smaller is
// accepted. Without the reject flag, or in target-size mode, even a larger output is accepted. The
// custom target is large enough that 160 MB triggers no second pass, which would otherwise fail
// for lack of a scripted outcome.
TEST(CompressOrchestrator, RejectsOnlyArchiveOutputsThatAreNotSmaller) {
    struct Case {
        const char* name;
        CompressionRequest request;
        std::int64_t outputBytes;
        bool rejected;
    };
    const std::vector<Case> cases = {
        {"archive output equal to the source", request(balanced, std::nullopt, true), 150'000'000, true},
        {"archive output one byte smaller", request(balanced, std::nullopt, true), 149'999'999, false},
        {"archive without the reject rule", request(balanced), 160'000'000, false},
        {"target size larger than the source", request(CompressionMode::targetSize(TargetSizePreset::custom(2000)),
                                                         std::nullopt, true),
         160'000'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeJob job;
        job.script = {c.outputBytes};
        auto error = capture([&] { job.compress(c.request); });
        ASSERT_EQ(job.outputs.size(), 1u);
        if (c.rejected) {
            EXPECT_EQ(describe(error), VideoCompressionError::outputNotSmallerThanSource(150'000'000, c.outputBytes).what());
            // A rejected output is deleted.
            EXPECT_FALSE(std::filesystem::exists(job.outputs[0]));
            EXPECT_TRUE(job.progress.empty() || job.progress.back() < 1.0); // a rejected job never reports 1.0
        } else {
            EXPECT_FALSE(error) << describe(error);
            // A successful job always ends by reporting exactly 1.0.
            EXPECT_EQ(job.progress.back(), 1.0);
        }
    }
}

// Each pass first tries with sound and metadata, then without metadata, and finally without sound,
// but that third try happens only when the source has sound. A cancellation, or "background" in a
// PlatformError's text, ends the ladder at once, except on the last attempt. Otherwise the error
// reported is the first attempt's, not the last one's.
TEST(CompressOrchestrator, RetryLadderDropsMetadataThenSoundAndReportsTheFirstError) {
    const auto encoderError = VideoCompressionError::exportFailed("Encoder refused (FFmpeg -22)");
    const auto otherError = VideoCompressionError::exportFailed("Muxer refused (FFmpeg -5)");
    struct Case {
        const char* name;
        bool sourceHasAudio;
        std::vector<Attempt> script;
        bool cancelAfterFirst;
        std::vector<std::pair<bool, bool>> attempts; // includeAudio, attachMetadata
        std::string error;                           // empty: success
    };
    const std::vector<Case> cases = {
        {"cancelled pass stops at once", true, {fails(VideoCompressionError::cancelled())}, false, {{true, true}},
         VideoCompressionError::cancelled().what()},
        {"background in the text stops at once", true,
         {fails(PlatformError("Stopped in the background", "FFmpeg", -1))}, false, {{true, true}},
         VideoCompressionError::interruptedByBackground().what()},
        {"task cancelled after a failed first attempt", true, {fails(encoderError)}, true, {{true, true}},
         TaskCancelledError().what()},
        {"second attempt without metadata succeeds", true, {fails(encoderError), std::int64_t{1000}}, false,
         {{true, true}, {true, false}}, ""},
        {"no sound: two attempts, first error", false, {fails(encoderError), fails(otherError)}, false,
         {{true, true}, {true, false}}, encoderError.what()},
        {"with sound: a third attempt without it", true, {fails(encoderError), fails(otherError), fails(otherError)},
         false, {{true, true}, {true, false}, {false, false}}, encoderError.what()},
        {"third attempt succeeds", true, {fails(encoderError), fails(otherError), std::int64_t{1000}}, false,
         {{true, true}, {true, false}, {false, false}}, ""},
        {"interruption on the second attempt", true,
         {fails(encoderError), fails(VideoCompressionError::interruptedByBackground())}, false,
         {{true, true}, {true, false}}, VideoCompressionError::interruptedByBackground().what()},
        {"cancellation on the third attempt", true,
         {fails(encoderError), fails(otherError), fails(VideoCompressionError::cancelled())}, false,
         {{true, true}, {true, false}, {false, false}}, VideoCompressionError::cancelled().what()},
        // The last attempt is not tested for a background interruption.
        {"background text on the third attempt", true,
         {fails(encoderError), fails(otherError), fails(PlatformError("background", "FFmpeg", -1))}, false,
         {{true, true}, {true, false}, {false, false}}, encoderError.what()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeJob job;
        job.source.hasAudio = c.sourceHasAudio;
        job.script.assign(c.script.begin(), c.script.end());
        // Cancels the token during the first attempt. The orchestrator sees the cancellation only
        // once that attempt has failed, and then stops with TaskCancelledError instead of
        // retrying.
        if (c.cancelAfterFirst) job.afterEachAttempt = [&job] { job.cancellation.cancel(); };
        auto error = capture([&] { job.compress(request(balanced)); });
        // A null error compares as the empty string that the success cases expect.
        EXPECT_EQ(error ? describe(error) : "", c.error);
        ASSERT_EQ(job.attempts.size(), c.attempts.size());
        for (std::size_t i = 0; i < c.attempts.size(); ++i) {
            EXPECT_EQ(job.attempts[i].includeAudio, c.attempts[i].first) << "attempt " << i + 1;
            EXPECT_EQ(job.attempts[i].attachMetadata, c.attempts[i].second) << "attempt " << i + 1;
        }
    }
}

TEST(CompressOrchestrator, SecondPassStartsItsLadderAfresh) {
    FakeJob job;
    // The first attempt fails and the retry without metadata writes 11 MB, which is over the
    // target. The second pass then starts again with metadata and sound, and its 9 MB output is
    // kept.
    job.script = {fails(VideoCompressionError::exportFailed("x")), std::int64_t{11'000'000}, std::int64_t{9'000'000}};
    auto result = job.compress(request(discord));
    ASSERT_EQ(job.attempts.size(), 3u);
    EXPECT_TRUE(job.attempts[2].attachMetadata);
    EXPECT_TRUE(job.attempts[2].includeAudio);
    EXPECT_EQ(result.passesUsed, 2);
}

TEST(CompressOrchestrator, ProgressRunsThroughBothPassesAndEndsAtOne) {
    FakeJob job;
    job.script = {std::int64_t{11'000'000}, std::int64_t{9'000'000}};
    job.compress(request(discord));
    // Pass one (scale 0.85) reports 0, 0.425 and 0.85. Pass two reports 0.85, 0.925 and 0.99, the
    // last capped by runPass, and the orchestrator then adds 1.0. The archive job's single pass at
    // scale 1 gives 0, 0.5, 0.99 and then 1.0.
    EXPECT_THAT(job.progress, Pointwise(DoubleNear(1e-12), std::vector<double>{0, 0.425, 0.85, 0.85, 0.925, 0.99, 1.0}));

    FakeJob archive;
    archive.script = {std::int64_t{1'000'000}};
    archive.compress(request(balanced));
    EXPECT_THAT(archive.progress, Pointwise(DoubleNear(1e-12), std::vector<double>{0, 0.5, 0.99, 1.0}));
}

TEST(CompressOrchestrator, CancellationBetweenPassesIsTheTaskErrorAndLeavesNoFile) {
    FakeJob job;
    // The first pass returns 11 MB, which calls for a second pass, but the token is cancelled
    // during that attempt. The orchestrator therefore throws TaskCancelledError before the second
    // pass and deletes the first output.
    job.script = {std::int64_t{11'000'000}};
    job.afterEachAttempt = [&job] { job.cancellation.cancel(); };
    auto error = capture([&] { job.compress(request(discord)); });
    EXPECT_EQ(describe(error), TaskCancelledError().what());
    ASSERT_EQ(job.outputs.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(job.outputs[0]));
}

// GPS and creation date are taken from the output's inspection when it can be read. An unreadable
// output counts as having no GPS and falls back to the source date. An output without a date keeps
// the source date, except under stripAllPrivacy, where the result has none. hadGPSInSource always
// comes from the source.
TEST(CompressOrchestrator, ResultTakesPrivacyFactsFromTheOutputWhenItCanBeRead) {
    auto outputWith = [](bool hasGPS, std::optional<Date> date) {
        VideoInspection output{};
        output.hasGPS = hasGPS;
        output.creationDate = date;
        return output;
    };
    const Date outputDate = sourceDate + std::chrono::hours(1);
    struct Case {
        const char* name;
        MetadataPolicy policy;
        std::optional<VideoInspection> output;
        bool hasGPSInOutput;
        std::optional<Date> creationDate;
    };
    const std::vector<Case> cases = {
        {"output date wins", MetadataPolicy::preserveTimeline, outputWith(true, outputDate), true, outputDate},
        {"unreadable output falls back to the source date", MetadataPolicy::preserveTimeline, std::nullopt, false,
         sourceDate},
        {"output without a date keeps the source date", MetadataPolicy::stripLocationOnly, outputWith(false, {}), false,
         sourceDate},
        {"stripped output without a date has none", MetadataPolicy::stripAllPrivacy, outputWith(false, {}), false,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeJob job;
        job.script = {std::int64_t{1'000'000}};
        job.outputInspection = c.output;
        auto result = job.compress(request(balanced, std::nullopt, false, c.policy));
        EXPECT_TRUE(result.hadGPSInSource);
        EXPECT_EQ(result.hasGPSInOutput, c.hasGPSInOutput);
        EXPECT_EQ(result.preservedCreationDate, c.creationDate);
        EXPECT_EQ(result.originalSizeBytes, 150'000'000);
        EXPECT_FALSE(result.wasPreview);
        EXPECT_GE(result.elapsedSeconds, 0);
    }
}

// A 0.05 s source, a 1-pixel width, and a 6000 s source against the 10 MB target each fail in
// planning. A 5 s preview is requested, yet the error still comes from planning the whole file,
// and before any pass runs.
TEST(CompressOrchestrator, PlanningFailuresComeBeforeAnyPass) {
    struct Case {
        const char* name;
        double duration;
        std::int64_t width;
        CompressionMode mode;
        VideoCompressionError::Case expected;
    };
    const std::vector<Case> cases = {
        {"too short", 0.05, 1920, balanced, VideoCompressionError::Case::invalidDuration},
        {"too narrow", 60, 1, balanced, VideoCompressionError::Case::noVideoTrack},
        {"target too small for the length", 6000, 1920, discord, VideoCompressionError::Case::targetTooSmallForDuration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeJob job;
        job.source.durationSeconds = c.duration;
        job.source.encodedWidth = c.width;
        auto error = capture([&] { job.compress(request(c.mode, 5.0)); });
        try {
            std::rethrow_exception(error);
        } catch (const VideoCompressionError& videoError) {
            EXPECT_EQ(videoError.errorCase(), c.expected);
        } catch (...) {
            ADD_FAILURE() << describe(error);
        }
        EXPECT_TRUE(job.attempts.empty());
    }
}
