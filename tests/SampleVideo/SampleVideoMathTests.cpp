/*
 * Pins the arithmetic behind the synthetic sample movie: the tone's sample values, how many video
 * frames and audio sample frames a duration yields, its audio track's channels and bit rate, and
 * where SampleFrameLayout puts the background, bars, circle and noise squares of a frame. Each
 * check uses exact numbers worked out by hand, so a change to rounding, clamping or the noise seed
 * shows up here. Durations that are not finite, or too large to count, must give std::nullopt
 * rather than a number.
 */
#include "VideoCore/Models/SampleFrameLayout.h"
#include "VideoCore/SampleVideo/SampleTone.h"
#include "VideoCore/SampleVideo/SyntheticVideoGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using VideoCore::SampleFrameLayout;
using VideoCore::SampleTone;
using VideoCore::SyntheticVideoGenerator;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(SampleTone, FirstSamplesOfThe440HzSine) {
    const std::int16_t expected[] = {0, 460, 919, 1375};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(SampleTone::sampleValue(k), expected[k]) << "sample " << k;
}

TEST(SampleTone, TruncatesTowardZeroOnBothSidesOfTheWave) {
    // 8000 sin(...) is 251.29, -209.42 and -669.42 for these; rounding down would give -210 and -670.
    EXPECT_EQ(SampleTone::sampleValue(54), 251);
    EXPECT_EQ(SampleTone::sampleValue(55), -209);
    EXPECT_EQ(SampleTone::sampleValue(56), -669);
    std::int16_t highest = 0, lowest = 0;
    // Scans the first 48000 samples: every one must stay within ±8000, and both ends must actually
    // be reached.
    for (std::int64_t k = 0; k < 48000; ++k) {
        highest = std::max(highest, SampleTone::sampleValue(k));
        lowest = std::min(lowest, SampleTone::sampleValue(k));
    }
    EXPECT_EQ(highest, 8000);
    EXPECT_EQ(lowest, -8000);
}

struct FrameCountCase {
    const char* name;
    std::int64_t fps;
    double durationSeconds;
    std::optional<std::int64_t> frames;
};

void PrintTo(const FrameCountCase& c, std::ostream* out) { *out << c.name; }

class SampleFrameCount : public testing::TestWithParam<FrameCountCase> {};

TEST_P(SampleFrameCount, RoundsHalvesAwayFromZeroWithAtLeastOneFrame) {
    const auto& c = GetParam();
    EXPECT_EQ(SyntheticVideoGenerator::totalFrameCount(c.fps, c.durationSeconds), c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    SyntheticVideoGenerator, SampleFrameCount,
    testing::Values(FrameCountCase{"DesktopDemo", 60, 3.5, 210}, FrameCountCase{"HalfFrameRoundsUp", 5, 0.5, 3},
                    FrameCountCase{"JustBelowHalfRoundsDown", 10, 0.249, 2},
                    FrameCountCase{"ZeroDurationStillOneFrame", 30, 0, 1},
                    FrameCountCase{"NegativeDurationStillOneFrame", 30, -4, 1},
                    FrameCountCase{"NotANumber", 30, nan, std::nullopt},
                    FrameCountCase{"Infinite", 30, infinity, std::nullopt},
                    FrameCountCase{"BeyondSixtyFourBits", 1'000'000, 1e14, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(SampleAudioCounts, SampleFramesTruncateAndNeverGoNegative) {
    // 168,000 is 3.5 × 48,000. Parts of a sample are dropped, so 0.00002 s (0.96 of one) gives 0.
    // Negative durations give 0, while NaN and −∞ give no count at all.
    EXPECT_EQ(SyntheticVideoGenerator::totalSampleFrameCount(3.5), 168'000);
    EXPECT_EQ(SyntheticVideoGenerator::totalSampleFrameCount(0.00002), 0) << "0.96 of a sample";
    EXPECT_EQ(SyntheticVideoGenerator::totalSampleFrameCount(1.0 / 3), 16'000);
    EXPECT_EQ(SyntheticVideoGenerator::totalSampleFrameCount(0), 0);
    EXPECT_EQ(SyntheticVideoGenerator::totalSampleFrameCount(-1), 0);
    EXPECT_EQ(SyntheticVideoGenerator::totalSampleFrameCount(nan), std::nullopt);
    EXPECT_EQ(SyntheticVideoGenerator::totalSampleFrameCount(-infinity), std::nullopt);
}

TEST(SampleAudioCounts, ChannelsAndBitRateByAskedChannels) {
    struct Case {
        std::int64_t asked;
        int channels;
        std::int64_t bitRate;
    };
    // Zero or fewer channels asked gives none, one gives one, and anything above two is held at
    // two; the bit rate of 64,000 per channel is checked only when there is a track.
    for (auto c : {Case{-3, 0, 0}, Case{0, 0, 0}, Case{1, 1, 64'000}, Case{2, 2, 128'000}, Case{6, 2, 128'000}}) {
        int channels = SyntheticVideoGenerator::audioTrackChannelCount(c.asked);
        EXPECT_EQ(channels, c.channels) << c.asked << " asked";
        if (channels > 0) {
            EXPECT_EQ(SyntheticVideoGenerator::audioBitRate(channels), c.bitRate) << c.asked << " asked";
        }
    }
}

TEST(SampleFrameLayout, FirstFrameOfAFullHDMovie) {
    auto layout = SampleFrameLayout::make(0, 210, 1920, 1080);

    EXPECT_DOUBLE_EQ(layout.background.rect.width, 1920);
    EXPECT_DOUBLE_EQ(layout.background.rect.height, 1080);
    EXPECT_DOUBLE_EQ(layout.background.colour.blue, 0.12);

    // The width splits into slots of 1920/14 ≈ 137.142857. Each bar starts 6 into its slot and is
    // 12 narrower, so bar 0 is 125.142857 wide at x 6 and bar 1 starts at 143.142857.
    const auto& bar0 = layout.bars[0];
    EXPECT_DOUBLE_EQ(bar0.rect.x, 6);
    EXPECT_NEAR(bar0.rect.width, 125.142857, 1e-6);
    EXPECT_NEAR(bar0.rect.height, 0.28 * 1080, 1e-9) << "sin(0) leaves the minimum height";
    EXPECT_NEAR(bar0.rect.y, (1080 - 0.28 * 1080) / 2, 1e-9) << "bars are centred vertically";
    EXPECT_NEAR(bar0.colour.red, 0.12, 1e-12);
    EXPECT_NEAR(bar0.colour.green, std::cos(M_PI / 4) * 0.45 + 0.45, 1e-12);
    EXPECT_DOUBLE_EQ(bar0.colour.alpha, 0.85);
    EXPECT_NEAR(layout.bars[1].rect.x, 143.142857, 1e-6);
    EXPECT_NEAR(layout.bars[13].rect.x, 13 * 1920.0 / 14 + 6, 1e-9);

    // On frame 0 the circle sits at 0.22 of the width (422.4) and half the height (540).
    EXPECT_NEAR(layout.circle.centreX, 422.4, 1e-9);
    EXPECT_NEAR(layout.circle.centreY, 540, 1e-9);
    EXPECT_DOUBLE_EQ(layout.circle.radius, 54);
    EXPECT_DOUBLE_EQ(layout.circle.lineWidth, 6);
}

TEST(SampleFrameLayout, CircleTravelsRightAndBobsOverTheMovie) {
    // t = 1/8 at frame 25 of 200: x = (0.22 + 0.07) W, y = (0.5 + 0.16 sin(pi/2)) H.
    auto layout = SampleFrameLayout::make(25, 200, 1000, 500);
    EXPECT_NEAR(layout.circle.centreX, 290, 1e-9);
    EXPECT_NEAR(layout.circle.centreY, 330, 1e-9);
}

TEST(SampleFrameLayout, BarsKeepAMinimumWidthInNarrowPictures) {
    auto layout = SampleFrameLayout::make(0, 1, 100, 60);
    // 100/14 is about 7.14, which less the 12 of margin would be negative, so every bar falls back
    // to its minimum width of 4.
    for (const auto& bar : layout.bars) EXPECT_DOUBLE_EQ(bar.rect.width, 4);
}

struct NoiseCase {
    const char* name;
    std::int64_t frame;
    int square;
    int value, column, row, grey;
};

void PrintTo(const NoiseCase& c, std::ostream* out) { *out << c.name; }

class SampleNoise : public testing::TestWithParam<NoiseCase> {};

TEST_P(SampleNoise, SquareFollowsTheFrameSeed) {
    const auto& c = GetParam();
    auto square = SampleFrameLayout::make(c.frame, 1000, 1920, 1080).noise[static_cast<std::size_t>(c.square)];
    EXPECT_EQ(square.value, c.value);
    EXPECT_EQ(square.column, c.column);
    EXPECT_EQ(square.row, c.row);
    // Red and blue both equal grey/255, so the first case's 225 gives about 0.882.
    EXPECT_DOUBLE_EQ(square.fill.colour.red, c.grey / 255.0);
    EXPECT_DOUBLE_EQ(square.fill.colour.blue, c.grey / 255.0);
    EXPECT_DOUBLE_EQ(square.fill.colour.alpha, 0.35);
    // A square's x is its column over 97 of 1880, the width less 40, and its y is its row over 89
    // of 1040; column 17 of the first case lands near 329.5.
    EXPECT_DOUBLE_EQ(square.fill.rect.x, c.column / 97.0 * 1880);
    EXPECT_DOUBLE_EQ(square.fill.rect.y, c.row / 89.0 * 1040);
    EXPECT_DOUBLE_EQ(square.fill.rect.width, 22);
}

// The later rows wrap the 64-bit seed past the signed range; its remainder then is negative.
INSTANTIATE_TEST_SUITE_P(SampleFrameLayout, SampleNoise,
                         testing::Values(NoiseCase{"FirstFrameFirstSquare", 0, 0, 2345, 17, 24, 225},
                                         NoiseCase{"FirstFrameSecondSquare", 0, 1, 8106, 55, 83, 186},
                                         NoiseCase{"FirstFrameThirdSquare", 0, 2, 3867, 84, 39, 197},
                                         NoiseCase{"SeedWrapsPastSignedRange", std::int64_t{1} << 33, 0, 4231, 60,
                                                   43, 211},
                                         NoiseCase{"WrappedSeedLaterSquare", std::int64_t{1} << 33, 1, 8470, 31, 87,
                                                   200},
                                         NoiseCase{"HugeFrameIndex", 8358680908399640433, 1, 1671, 22, 17, 201}),
                         [](const auto& info) { return info.param.name; });

TEST(SampleFrameLayout, SameFrameSameNoiseOtherFrameOtherNoise) {
    auto a = SampleFrameLayout::make(7, 30, 640, 360);
    auto b = SampleFrameLayout::make(7, 30, 640, 360);
    auto c = SampleFrameLayout::make(8, 30, 640, 360);
    int differing = 0;
    // Two layouts of the same frame must match square for square, so the noise is repeatable; the
    // next frame must change more than 30 of the squares.
    for (std::size_t i = 0; i < a.noise.size(); ++i) {
        EXPECT_EQ(a.noise[i].value, b.noise[i].value);
        differing += a.noise[i].value != c.noise[i].value;
    }
    EXPECT_GT(differing, 30);
}

} // namespace
