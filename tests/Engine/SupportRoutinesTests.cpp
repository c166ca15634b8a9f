/*
 * Checks the static helper routines of HardwareVideoCompressor on their own: how an audio track's
 * channel count is read from its format descriptions, which thrown errors count as background
 * interruptions, how an error is written as one line of text, and how a file size is read. The
 * parameterized suites name each case, and that name shows in the test output when the case fails.
 * One test builds real media files through the fixtures, so channel counts are also checked as the
 * media reader reports them.
 */
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"

#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/Media/AssetTrack.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Support/Task.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace VideoCore;
using TamsioTest::TemporaryFolder;

namespace {

// ---- Channel count of a source audio track ----

AssetTrack audioTrack(std::vector<std::optional<std::int64_t>> channels) {
    // Builds an audio track with one format description per entry, in the given order. A nullopt
    // entry leaves channelsPerFrame unset, and an empty vector gives a track with no descriptions
    // at all.
    AssetTrack track;
    track.mediaType = AssetTrack::MediaType::audio;
    for (auto count : channels) {
        FormatDescription description;
        description.mediaSubType = fourCharCode("mp4a");
        description.channelsPerFrame = count;
        track.formatDescriptions.push_back(description);
    }
    return track;
}

// One named row of the channel table; the lambda passed to INSTANTIATE_TEST_SUITE_P turns name
// into the case's suffix.
struct ChannelCase {
    std::string name;
    AssetTrack track;
    std::int64_t expected;
};

class AudioChannelCount : public testing::TestWithParam<ChannelCase> {};

// The expected values pin down the fallbacks. Zero channels reads as 1, and no description or an
// unset count reads as 2. Only the first description is consulted, so {1, 6} gives 1.
TEST_P(AudioChannelCount, ComesFromTheFirstDescription) {
    EXPECT_EQ(HardwareVideoCompressor::detectAudioChannelCount(GetParam().track), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(SupportRoutines, AudioChannelCount,
                         testing::Values(ChannelCase{"Mono", audioTrack({1}), 1},
                                         ChannelCase{"Stereo", audioTrack({2}), 2},
                                         ChannelCase{"SixChannels", audioTrack({6}), 6},
                                         ChannelCase{"ZeroChannelsIsMono", audioTrack({0}), 1},
                                         ChannelCase{"OnlyTheFirstCounts", audioTrack({1, 6}), 1},
                                         ChannelCase{"NoDescriptionIsStereo", audioTrack({}), 2},
                                         ChannelCase{"NoBasicDescriptionIsStereo", audioTrack({std::nullopt}), 2}),
                         [](const auto& info) { return info.param.name; });

// Runs the same routine on descriptions produced by MediaAsset from files encoded with 1, 2 and 6
// channels, not on hand-built tracks. Each file gets its own name in one shared folder.
TEST(SupportRoutines, ChannelCountsOfRecordedSound) {
    TemporaryFolder folder;
    for (int channels : {1, 2, 6}) {
        TamsioTest::VideoFixture fixture;
        fixture.audioChannels = channels;
        MediaAsset asset(TamsioTest::makeVideo(folder / ("sound" + std::to_string(channels) + ".mp4"), fixture));
        auto audio = asset.tracks(AssetTrack::MediaType::audio);
        // ASSERT_EQ returns from the whole test, not just this iteration, so front() is never
        // reached on an empty list.
        ASSERT_EQ(audio.size(), 1u);
        EXPECT_EQ(HardwareVideoCompressor::detectAudioChannelCount(audio.front()), channels);
    }
}

// ---- Background interruptions ----

std::shared_ptr<const PlatformError> underlying(std::string domain, int code,
                                                std::shared_ptr<const PlatformError> next = nullptr) {
    // Builds an error to chain as the cause of another. The fixed message means a case depends
    // only on domain and code, and next allows chains of any depth.
    return std::make_shared<const PlatformError>("Underlying failure", std::move(domain), code, std::move(next));
}

// raise is a thrower rather than a stored exception, so each case is really thrown and then caught
// as std::exception, the form in which isBackgroundInterruption receives it.
struct InterruptionCase {
    std::string name;
    std::function<void()> raise;
    bool expected;
};

class BackgroundInterruption : public testing::TestWithParam<InterruptionCase> {};

// FAIL() catches a thrower that returns normally. Only exceptions derived from std::exception are
// caught here, so every thrower must throw one.
TEST_P(BackgroundInterruption, IsToldFromOtherFailures) {
    try {
        GetParam().raise();
        FAIL() << "nothing thrown";
    } catch (const std::exception& error) {
        EXPECT_EQ(HardwareVideoCompressor::isBackgroundInterruption(error), GetParam().expected);
    }
}

// The table fixes the rule. interruptedByBackground is true, while cancelled and
// TaskCancelledError are false. exportFailed counts only when its text mentions background. A
// listed code counts in any domain, on the error itself or its direct cause, but not two causes
// down unless the message has the word interrupted. Word matching ignores case, and a plain
// runtime_error is judged by its text.
INSTANTIATE_TEST_SUITE_P(
    SupportRoutines, BackgroundInterruption,
    testing::Values(
        InterruptionCase{"EngineCase", [] { throw VideoCompressionError::interruptedByBackground(); }, true},
        InterruptionCase{"CancelledIsNot", [] { throw VideoCompressionError::cancelled(); }, false},
        InterruptionCase{"ExportFailedMentioningBackground",
                         [] { throw VideoCompressionError::exportFailed("session moved to the background"); }, true},
        InterruptionCase{"ExportFailedOtherwise", [] { throw VideoCompressionError::exportFailed("disk full"); },
                         false},
        InterruptionCase{"CodeInAnyDomain", [] { throw PlatformError("Stopped", "Anything", -11847); }, true},
        InterruptionCase{"Code12903", [] { throw PlatformError("Stopped", "A", -12903); }, true},
        InterruptionCase{"Code12913", [] { throw PlatformError("Stopped", "A", -12913); }, true},
        InterruptionCase{"Code12909", [] { throw PlatformError("Stopped", "A", -12909); }, true},
        InterruptionCase{"UnderlyingCode", [] { throw PlatformError("Stopped", "A", -11800, underlying("B", -12909)); },
                         true},
        InterruptionCase{"CodeTwoLevelsDownIsNot",
                         [] {
                             // The matching code sits two levels down and the top message lacks
                             // the word, so this case expects false. The next case changes only
                             // the message.
                             throw PlatformError("Stopped", "A", -11800, underlying("B", -1, underlying("C", -12903)));
                         },
                         false},
        InterruptionCase{"CodeTwoLevelsDownWithTheWord",
                         [] {
                             throw PlatformError("Writer Interrupted", "A", -11800,
                                                 underlying("B", -1, underlying("C", -12903)));
                         },
                         true},
        InterruptionCase{"WordInMixedCase", [] { throw PlatformError("Session InTeRrUpTeD", "A", -1); }, true},
        InterruptionCase{"PlainException", [] { throw std::runtime_error("went to BACKGROUND"); }, true},
        InterruptionCase{"OtherFailure", [] { throw PlatformError("Invalid data found", "FFmpeg", -1094995529); },
                         false},
        InterruptionCase{"TaskCancellation", [] { throw TaskCancelledError(); }, false}),
    [](const auto& info) { return info.param.name; });

// ---- The one-line text of an error ----

TEST(SupportRoutines, DetailedErrorTexts) {
    // A null error gives a fixed fallback text.
    EXPECT_EQ(HardwareVideoCompressor::detailedError(nullptr), "Unknown encoder error");

    PlatformError nested("Stopped", "A", -11800, underlying("B", -12913));
    // Traced format: the message, then in parentheses the domain and code of the error, then " / "
    // and the domain and code of its direct cause.
    EXPECT_EQ(HardwareVideoCompressor::detailedError(&nested), "Stopped (A -11800 / B -12913)");

    PlatformError single("Stopped", "A", -11800);
    EXPECT_EQ(HardwareVideoCompressor::detailedError(&single), "Stopped (A -11800)");

    // Only one level of cause is shown: X 5, the cause of the cause, is dropped. Zero and positive
    // codes print like any other.
    PlatformError positive("Done", "Z", 7, underlying("Y", 0, underlying("X", 5)));
    EXPECT_EQ(HardwareVideoCompressor::detailedError(&positive), "Done (Z 7 / Y 0)");

    // An engine error prints its own description, with the fully qualified type name as domain and
    // a numeric code.
    auto engine = VideoCompressionError::noVideoTrack();
    EXPECT_EQ(HardwareVideoCompressor::detailedError(&engine),
              "The selected file does not contain a readable video track. (VideoCore::VideoCompressionError 4)");
}

// ---- File sizes ----

TEST(SupportRoutines, FileSizeIsZeroWhenItCannotBeRead) {
    // Every unreadable path yields 0, the same as a genuinely empty file: a missing file, a path
    // below a regular file, and an empty path. So a result of 0 cannot tell these apart.
    TemporaryFolder folder;
    TamsioTest::writeFile(folder / "five.bin", "12345");
    EXPECT_EQ(HardwareVideoCompressor::fileSize(folder / "five.bin"), 5);
    TamsioTest::writeFile(folder / "empty.bin", "");
    EXPECT_EQ(HardwareVideoCompressor::fileSize(folder / "empty.bin"), 0);
    EXPECT_EQ(HardwareVideoCompressor::fileSize(folder / "missing.bin"), 0);
    EXPECT_EQ(HardwareVideoCompressor::fileSize(folder / "five.bin" / "below-a-file"), 0);
    EXPECT_EQ(HardwareVideoCompressor::fileSize(""), 0);
}

} // namespace
