/*
 * Checks how a lossy quality on the 0 to 1 scale becomes a JPEG level, and how it is held on its
 * scale, taking NaN and infinities as inputs.
 */
#include "VideoCore/Platform/LossyQuality.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace VideoCore;

namespace {

// The level is quality times 100, rounded half away from zero and clamped to 1..100: 0.125 gives
// 12.5 and then 13, 0.994 gives 99.4 and then 99, NaN gives 1.
TEST(LossyQuality, JpegLevelIsTheRoundedPercentageHeldToOneAndAHundred) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double quality;
        int level;
    };
    const std::vector<Case> cases = {
        {"not a number counts as the lowest", std::numeric_limits<double>::quiet_NaN(), 1},
        {"minus infinity", -infinity, 1},
        {"below the scale", -0.5, 1},
        {"zero still encodes at level 1", 0, 1},
        {"a half rounds away from zero", 0.125, 13},
        {"below a half rounds down", 0.994, 99},
        {"the PDF preset's quality", 0.64, 64},
        {"the top of the scale", 1, 100},
        {"above the scale", 1.5, 100},
        {"infinity", infinity, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jpegQualityLevel(c.quality), c.level);
    }
}

TEST(LossyQuality, BoundedQualityStaysOnTheScale) {
    // Clamps to [0, 1]; NaN becomes 0, the same bottom of the scale where jpegQualityLevel puts
    // it.
    EXPECT_EQ(boundedLossyQuality(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(boundedLossyQuality(-0.1), 0);
    EXPECT_EQ(boundedLossyQuality(0), 0);
    EXPECT_EQ(boundedLossyQuality(0.5), 0.5);
    EXPECT_EQ(boundedLossyQuality(1), 1);
    EXPECT_EQ(boundedLossyQuality(1.1), 1);
}

} // namespace
