/*
 * Checks the value models on their own: custom target sizes are clamped and then truncated to
 * whole bytes, resolution badges follow the shorter side, saved bytes and percentages never drop
 * below zero, string-backed enums match their raw values exactly, and error messages come out in
 * fixed English. Each table-driven test streams its input after a failing expectation, so the
 * failing row is named. The error-message fixture swaps the process locale for a comma-decimal one
 * around each test and restores it afterwards.
 */
#include "VideoCore/Models/CompressionResult.h"
#include "VideoCore/Models/TargetSizePreset.h"
#include "VideoCore/Models/VideoCodecChoice.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Models/VideoInspection.h"
#include "VideoCore/Models/VideoResolutionCap.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

using namespace VideoCore;

namespace {

// Quiet NaN and infinity feed the clamp rows; NaN is expected to land on the upper bound of 2000
// MB, like +inf, and -inf on the lower bound.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Rows expect sizes clamped to 0.5–2000 MB before conversion at one million bytes per MB, with the
// fraction dropped: 12.3456789 MB is 12,345,678.9 bytes, kept as 12,345,678.
TEST(TargetSizePreset, ClampsCustomSizesBeforeConverting) {
    struct Case {
        double megabytes;
        std::int64_t bytes;
        double clampedMegabytes;
    } cases[] = {
        {0, 500'000, 0.5},
        {-3, 500'000, 0.5},
        {-inf, 500'000, 0.5},
        {0.5, 500'000, 0.5},
        {12.3456789, 12'345'678, 12.3456789}, // truncated, not rounded
        {1999.9999999, 1'999'999'999, 1999.9999999},
        {2000, 2'000'000'000, 2000},
        {5000, 2'000'000'000, 2000},
        {inf, 2'000'000'000, 2000},
        {nan, 2'000'000'000, 2000},
    };
    for (const auto& c : cases) {
        auto preset = TargetSizePreset::custom(c.megabytes);
        EXPECT_EQ(preset.targetBytes(), c.bytes) << c.megabytes;
        EXPECT_EQ(preset.megabytes(), c.clampedMegabytes) << c.megabytes;
    }
    // Named presets use the same decimal megabyte, so 10 MB is 10,000,000 bytes.
    EXPECT_EQ(TargetSizePreset::discord10MB().targetBytes(), 10'000'000);
    EXPECT_EQ(TargetSizePreset::whatsapp16MB().targetBytes(), 16'000'000);
    EXPECT_EQ(TargetSizePreset::email25MB().megabytes(), 25);
}

// Equality depends on the kind of preset as well as the size, so a custom 10 MB differs from the
// named 10 MB preset.
TEST(TargetSizePreset, ComparesCustomSizesByTheirMegabytes) {
    EXPECT_EQ(TargetSizePreset::custom(8), TargetSizePreset::custom(8));
    EXPECT_NE(TargetSizePreset::custom(8), TargetSizePreset::custom(8.5));
    EXPECT_NE(TargetSizePreset::custom(10), TargetSizePreset::discord10MB());
    // 0.0 and -0.0 both clamp to 0.5 MB and compare equal, so their hashes must agree to keep
    // hashing consistent with equality.
    EXPECT_EQ(std::hash<TargetSizePreset>()(TargetSizePreset::custom(0.0)),
              std::hash<TargetSizePreset>()(TargetSizePreset::custom(-0.0)));
}

// The rows pin the lower edge of each badge by short side: 2000 is 4K, 1000 is 1080p, 700 is 720p,
// and 699 falls back to width × height with a multiplication sign. Portrait holds only when height
// exceeds width, so squares are not portrait.
TEST(VideoInspection, ResolutionBadgeFollowsTheShortSide) {
    struct Case {
        std::int64_t width, height;
        std::string badge;
        bool portrait;
    } cases[] = {
        {3840, 2160, "4K", false},       {2000, 2000, "4K", false},
        {1920, 1080, "1080p", false},    {1080, 1920, "1080p", true},
        {1000, 1000, "1080p", false},    {1280, 720, "720p", false},
        {700, 700, "720p", false},       {1280, 699, "1280\u00D7699", false},
        {640, 480, "640\u00D7480", false}, {0, 0, "0\u00D70", false},
    };
    for (const auto& c : cases) {
        // Value-initialised, so every field except the two display dimensions set below is zero.
        VideoInspection inspection{};
        inspection.displayWidth = c.width;
        inspection.displayHeight = c.height;
        EXPECT_EQ(inspection.resolutionBadge(), c.badge) << c.width << "x" << c.height;
        EXPECT_EQ(inspection.isPortrait(), c.portrait) << c.width << "x" << c.height;
    }
}

// Saved bytes are original minus compressed, floored at zero, and the percentage is taken over the
// original. For example, 200 → 50 saves 150, which is 75%. A zero original yields 0% instead of a
// division by zero, and a larger output saves nothing.
TEST(CompressionResult, SavingsAreNeverNegative) {
    struct Case {
        std::int64_t original, compressed, saved;
        double percent;
    } cases[] = {
        {0, 0, 0, 0}, {0, 10, 0, 0}, {100, 150, 0, 0}, {200, 50, 150, 75.0}, {100, 100, 0, 0},
    };
    for (const auto& c : cases) {
        CompressionResult result{};
        result.originalSizeBytes = c.original;
        result.compressedSizeBytes = c.compressed;
        EXPECT_EQ(result.savedBytes(), c.saved);
        EXPECT_DOUBLE_EQ(result.savedPercent(), c.percent);
    }
}

// Raw values match case-sensitively and only in full, so neither an upper-case spelling nor a
// display label such as "HEVC (H.265)" is accepted as input.
TEST(StringEnumerations, MatchRawValuesExactly) {
    EXPECT_EQ(fromRawValue<VideoCodecChoice>("hevc"), VideoCodecChoice::hevc);
    EXPECT_EQ(fromRawValue<VideoCodecChoice>("HEVC"), std::nullopt);
    EXPECT_EQ(fromRawValue<VideoCodecChoice>("H264"), std::nullopt);
    EXPECT_EQ(fromRawValue<VideoCodecChoice>("HEVC (H.265)"), std::nullopt);
    // The automatic case's raw value is "auto", which differs from its case name. It has no
    // short-side cap, while hd720p caps at 720.
    EXPECT_EQ(fromRawValue<VideoResolutionCap>("auto"), VideoResolutionCap::automatic);
    EXPECT_EQ(rawValue(VideoResolutionCap::automatic), "auto");
    EXPECT_EQ(label(VideoResolutionCap::uhd4K), "4K");
    EXPECT_EQ(maxShortSide(VideoResolutionCap::automatic), std::nullopt);
    EXPECT_EQ(maxShortSide(VideoResolutionCap::hd720p), 720);

    // The expected list fixes the order allCases yields, with automatic first and sd480p last.
    auto caps = allCases<VideoResolutionCap>();
    std::vector<std::string_view> names;
    for (auto cap : caps) names.push_back(id(cap));
    EXPECT_EQ(names, (std::vector<std::string_view>{"auto", "original", "uhd4K", "hd1080p", "hd720p", "sd480p"}));
    EXPECT_EQ(displayName(VideoCodecChoice::h264), "H.264 (Universal)");
}

// Messages must read the same whatever the process locale, so run them under a comma-decimal one.
class VideoCompressionErrorMessages : public testing::Test {
protected:
    // The previous C locale name is copied into a string because the pointer setlocale returns can
    // be overwritten by the next setlocale call.
    void SetUp() override {
        previous_ = std::setlocale(LC_ALL, nullptr);
        // Records whether the comma-decimal locale exists, so the test can report a skip instead
        // of a silent pass.
        localeAvailable_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        // Constructing a named std::locale throws runtime_error when that locale is not installed;
        // the C++ global locale then stays as it was.
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::runtime_error&) {
        }
    }
    // Restores the C locale by its saved name and resets the C++ global locale to classic, so
    // later tests see neither change.
    void TearDown() override {
        std::setlocale(LC_ALL, previous_.c_str());
        std::locale::global(std::locale::classic());
    }
    std::string previous_;
    bool localeAvailable_ = false;
};

// Sizes print with one decimal and a full stop: 12.34 gives 12.3, and 0.96 rounds to 1.0. Byte
// counts are divided by one million, so 5,200,000 bytes reads 5.2 MB. An empty export detail still
// keeps the prefix and its trailing space.
TEST_F(VideoCompressionErrorMessages, AreFixedEnglishWithAFullStopDecimal) {
    struct Case {
        VideoCompressionError error;
        std::string message;
    } cases[] = {
        {VideoCompressionError::targetTooSmallForDuration(12.34),
         "Target size is too small for this video length. Try at least 12.3 MB."},
        {VideoCompressionError::targetTooSmallForDuration(0.96),
         "Target size is too small for this video length. Try at least 1.0 MB."},
        {VideoCompressionError::outputNotSmallerThanSource(5'000'000, 5'200'000),
         "This video is already heavily compressed (5.0 MB \u2192 5.2 MB). Skipped to avoid wasting space."},
        {VideoCompressionError::exportFailed(""), "Video compression failed: "},
        {VideoCompressionError::exportFailed("x (FFmpeg -5)"), "Video compression failed: x (FFmpeg -5)"},
        {VideoCompressionError::unreadableVideo(), "Unable to open the selected video file."},
        {VideoCompressionError::noVideoTrack(), "The selected file does not contain a readable video track."},
        {VideoCompressionError::invalidDuration(), "Video duration is zero or unreadable."},
        {VideoCompressionError::cancelled(), "Compression was cancelled."},
        {VideoCompressionError::interruptedByBackground(),
         "Hardware encoding paused because the app moved to the background. Please keep Tamsio open while "
         "compressing."},
    };
    // what() and errorDescription() must return the same text.
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.what(), c.message);
        EXPECT_EQ(c.error.errorDescription(), c.message);
    }
    // The skip comes after the checks, so they still run under the C locale and a missing locale
    // is reported, not counted as a full pass.
    if (!localeAvailable_) GTEST_SKIP() << "de_DE.UTF-8 is not installed; checked under the C locale only";
}

// Equality covers both the case and any payload, so two size errors that differ in one size
// compare unequal.
TEST(VideoCompressionError, ComparesCaseAndPayload) {
    EXPECT_EQ(VideoCompressionError::cancelled(), VideoCompressionError::cancelled());
    EXPECT_NE(VideoCompressionError::cancelled(), VideoCompressionError::invalidDuration());
    EXPECT_EQ(VideoCompressionError::exportFailed("a"), VideoCompressionError::exportFailed("a"));
    EXPECT_NE(VideoCompressionError::exportFailed("a"), VideoCompressionError::exportFailed("b"));
    EXPECT_NE(VideoCompressionError::outputNotSmallerThanSource(1, 2),
              VideoCompressionError::outputNotSmallerThanSource(1, 3));
}

} // namespace
