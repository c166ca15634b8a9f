/*
 * Checks the plain value types behind AudioCompressor with no files involved: preset names, rates
 * and labels, error messages and equality, the saving derived from a result, the supported
 * extensions, and the plan that turns a preset, an optional byte target, a duration and the first
 * track's channel count into a bit rate and a channel count.
 */
#include "VideoCore/Audio/AudioCompressionError.h"
#include "VideoCore/Audio/AudioCompressionPreset.h"
#include "VideoCore/Audio/AudioCompressionResult.h"
#include "VideoCore/Audio/AudioCompressor.h"
#include "VideoCore/Audio/AudioEncodingPlan.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VideoCore;

namespace {

TEST(AudioCompressionPreset, CasesRawValuesRatesAndLabels) {
    struct Row {
        AudioCompressionPreset preset;
        std::string_view raw;
        std::int64_t bitRate;
        std::string_view label;
    };
    const Row rows[] = {{AudioCompressionPreset::highQuality, "highQuality", 192'000, "192 kbps"},
                        {AudioCompressionPreset::balanced, "balanced", 128'000, "128 kbps"},
                        {AudioCompressionPreset::voiceCompact, "voiceCompact", 64'000, "64 kbps"}};
    // allCases must list the presets in the same order as the rows.
    auto cases = allCases<AudioCompressionPreset>();
    ASSERT_EQ(cases.size(), std::size(rows));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(cases[i], rows[i].preset);
        EXPECT_EQ(rawValue(rows[i].preset), rows[i].raw);
        EXPECT_EQ(id(rows[i].preset), rows[i].raw);
        EXPECT_EQ(fromRawValue<AudioCompressionPreset>(rows[i].raw), rows[i].preset);
        EXPECT_EQ(bitRateBps(rows[i].preset), rows[i].bitRate);
        EXPECT_EQ(label(rows[i].preset), rows[i].label);
    }
    // Parsing is exact: another case, a prefix, an empty string or a trailing newline all give
    // nothing.
    for (std::string_view other : {"VoiceCompact", "voice", "", "balanced\n"})
        EXPECT_FALSE(fromRawValue<AudioCompressionPreset>(other)) << other;
}

TEST(AudioCompressionError, MessagesAndEquality) {
    struct Row {
        AudioCompressionError error;
        std::string message;
    };
    // Sizes are shown in megabytes to one decimal: 1,200,000 bytes reads as 1.2 MB.
    const Row rows[] = {
        {AudioCompressionError::encodeFailed("Finish writing failed."), "Audio compression failed: Finish writing failed."},
        {AudioCompressionError::outputNotSmallerThanSource(1'200'000, 1'300'000),
         "Audio file is already compact (1.2 MB \u2192 1.3 MB)."},
        {AudioCompressionError::noAudioTrack(), "No readable audio track found in the file."},
        {AudioCompressionError::invalidDuration(), "Audio duration is zero or unreadable."}};
    for (const auto& row : rows) EXPECT_EQ(row.error.what(), row.message);
    EXPECT_EQ(AudioCompressionError::encodeFailed("x"), AudioCompressionError::encodeFailed("x"));
    EXPECT_NE(AudioCompressionError::encodeFailed("x"), AudioCompressionError::encodeFailed("y"));
    // Equality compares both sizes, so a differing source size alone makes two errors unequal.
    EXPECT_NE(AudioCompressionError::outputNotSmallerThanSource(1, 2), AudioCompressionError::outputNotSmallerThanSource(2, 2));
    EXPECT_NE(AudioCompressionError::noAudioTrack(), AudioCompressionError::invalidDuration());
}

TEST(AudioCompressionResult, DerivesTheSaving) {
    // The saving is source minus output, 2,000,000 - 500,000 = 1,500,000, which is 75% of the
    // source; an output larger than the source saves 0, and a source of 0 bytes gives 0% rather
    // than a division by zero.
    AudioCompressionResult smaller{"/tmp/a.m4a", 2'000'000, 500'000, 10, 128'000, 1};
    EXPECT_EQ(smaller.savedBytes(), 1'500'000);
    EXPECT_DOUBLE_EQ(smaller.savedPercent(), 75.0);
    AudioCompressionResult larger{"/tmp/a.m4a", 2'000'000, 2'500'000, 10, 128'000, 1};
    EXPECT_EQ(larger.savedBytes(), 0);
    EXPECT_EQ(larger.savedPercent(), 0);
    AudioCompressionResult unknownSource{"/tmp/a.m4a", 0, 2'500'000, 10, 128'000, 1};
    EXPECT_EQ(unknownSource.savedPercent(), 0);
}

TEST(AudioCompressor, SupportedExtensions) {
    EXPECT_EQ(AudioCompressor::supportedExtensions(),
              (std::set<std::string>{"wav", "aiff", "aif", "caf", "flac", "mp3", "m4a", "aac"}));
}

struct SettingsCase {
    std::string name;
    AudioCompressionPreset preset;
    std::optional<std::int64_t> target;
    double duration;
    // None when the channel count of the first track is unknown.
    std::optional<std::int64_t> firstTrackChannels;
    AudioEncodingPlan expected;
    friend void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }
};

class AudioEncodingPlanChoice : public testing::TestWithParam<SettingsCase> {};

TEST_P(AudioEncodingPlanChoice, PicksRateAndChannels) {
    const auto& c = GetParam();
    EXPECT_EQ(AudioEncodingPlan::choose(AudioCompressionRequest(c.preset, c.target, false), c.duration,
                                           c.firstTrackChannels),
              c.expected);
}

constexpr auto balanced = AudioCompressionPreset::balanced;

// A target gives a budget of target x 0.94 x 8 / duration, and the rate is the smaller of budget
// and preset, raised to a floor of 32,000; in these cases a rate of 64,000 or less comes with one
// channel. For instance 1,000,000 bytes over 200 s gives 37,600, mono; over 300 s it gives 25,067,
// raised to 32,000; 520,000 bytes over 60 s gives 65,173, still stereo. Zero and negative targets
// are ignored.
INSTANTIATE_TEST_SUITE_P(
    Audio, AudioEncodingPlanChoice,
    testing::Values(
        SettingsCase{"NoTarget", balanced, std::nullopt, 100, 2, {128'000, 2}},
        SettingsCase{"HundredSecondsUnderOneMegabyte", balanced, 1'000'000, 100, 2, {75'200, 2}},
        SettingsCase{"HundredSecondsMonoSource", balanced, 1'000'000, 100, 1, {75'200, 1}},
        SettingsCase{"TwoHundredSecondsGoesMono", balanced, 1'000'000, 200, 2, {37'600, 1}},
        SettingsCase{"ThreeHundredSecondsRaisedToTheFloor", balanced, 1'000'000, 300, 2, {32'000, 1}},
        SettingsCase{"GenerousTargetKeepsThePreset", AudioCompressionPreset::highQuality, 10'000'000, 60, 2, {192'000, 2}},
        SettingsCase{"JustUnderTheMonoLimit", balanced, 480'000, 60, 2, {60'160, 1}},
        // 400,000 bytes over 47 s is a budget of exactly 64,000.
        SettingsCase{"AtTheMonoLimit", balanced, 400'000, 47, 2, {64'000, 1}},
        SettingsCase{"JustOverTheMonoLimit", balanced, 520'000, 60, 2, {65'173, 2}},
        SettingsCase{"ZeroTargetIsIgnored", balanced, 0, 100, 2, {128'000, 2}},
        SettingsCase{"NegativeTargetIsIgnored", balanced, -5, 100, 2, {128'000, 2}},
        SettingsCase{"AbsurdTargetKeepsThePreset", balanced, std::numeric_limits<std::int64_t>::max(), 0.06, 2,
                     {128'000, 2}},
        SettingsCase{"VoiceIsAlwaysMono", AudioCompressionPreset::voiceCompact, std::nullopt, 100, 2, {64'000, 1}},
        SettingsCase{"SixChannelsBecomeStereo", balanced, std::nullopt, 100, 6, {128'000, 2}},
        SettingsCase{"UnknownChannelsBecomeStereo", balanced, std::nullopt, 100, std::nullopt, {128'000, 2}}),
    [](const auto& info) { return info.param.name; });

} // namespace
