/*
 * Builds the geometry of one frame of the sample movie. make turns the frame's index into a time
 * t, and the helpers bar and noiseSquare each turn t, or a seed, into one shape. Nothing is kept
 * between calls, so a frame's layout depends only on its index, the frame count and the size.
 */
#include "VideoCore/Models/SampleFrameLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VideoCore {

namespace {

using Colour = SampleFrameLayout::Colour;
using FilledRect = SampleFrameLayout::FilledRect;

constexpr Colour backgroundColour{0.08, 0.09, 0.12, 1.0};
constexpr double barAlpha = 0.85;
constexpr Colour circleColour{0.96, 0.98, 1.0, 0.92};
constexpr double circleRadius = 54;
constexpr double circleLineWidth = 6;
constexpr double noiseAlpha = 0.35;
constexpr double noiseSide = 22;
constexpr double noiseMargin = 40;

// A linear congruential walk, one seed per frame, so the same frame always gets the same squares.
constexpr std::uint64_t noiseMultiplier = 1103515245;
constexpr std::uint64_t noiseIncrement = 12345;
constexpr std::uint64_t noiseStep = 2654435761;

// Bar i sits in slot i of barCount equal slots, inset by 6 pixels and at least 4 wide. At width
// 1400 each slot is 100 wide, so bar 3 starts at x 306 and is 88 wide. Its height swings between
// 0.28 and 0.83 of the frame, centred vertically, and its colour follows p, the fractional part of
// a phase that shifts with i.
FilledRect bar(int i, double t, double width, double height) {
    constexpr double pi = std::numbers::pi;
    double phase = 2.5 * t + 0.13 * i;
    double p = phase - std::floor(phase);
    double barHeight = (std::abs(std::sin(pi * (0.4 * i + 4 * t))) * 0.55 + 0.28) * height;
    return {{i * width / SampleFrameLayout::barCount + 6, (height - barHeight) / 2,
             std::max(width / SampleFrameLayout::barCount - 12, 4.0), barHeight},
            {std::abs(std::sin(pi * p)) * 0.55 + 0.12, std::abs(std::cos(pi * (p + 0.25))) * 0.45 + 0.45,
             std::abs(std::sin(pi * (p + 0.6))) * 0.55 + 0.35, barAlpha}};
}

SampleFrameLayout::NoiseSquare noiseSquare(std::uint64_t seed, double width, double height) {
    // The seed is a signed 64-bit value that wraps; the remainder takes the dividend's sign.
    auto signedSeed = static_cast<std::int64_t>(seed);
    // Keeps value in 0 ... 9999 for any seed. Frame 0's first seed, 12345, gives 2345, which lands
    // at column 17 and row 24 with grey 225/255.
    int value = static_cast<int>(std::abs(signedSeed % 10000));
    int column = value % 97;
    int row = (value / 97) % 89;
    double grey = (value % 50 + 180) / 255.0;
    return {value, column, row,
            {{column / 97.0 * (width - noiseMargin), row / 89.0 * (height - noiseMargin), noiseSide, noiseSide},
             {grey, grey, grey, noiseAlpha}}};
}

} // namespace

SampleFrameLayout SampleFrameLayout::make(std::int64_t frameIndex, std::int64_t totalFrames, int width, int height) {
    const double w = width;
    const double h = height;
    // A frame count below 1 divides by 1, so t is then the frame index itself.
    const double t = static_cast<double>(frameIndex) / static_cast<double>(std::max<std::int64_t>(1, totalFrames));

    SampleFrameLayout layout;
    layout.background = {{0, 0, w, h}, backgroundColour};
    for (int i = 0; i < barCount; ++i) layout.bars[static_cast<std::size_t>(i)] = bar(i, t, w, h);
    // As t goes from 0 to 1, the circle travels from 0.22 to 0.78 of the width and bobs by up to
    // 0.16 of the height, in two full waves.
    layout.circle = {(0.22 + 0.56 * t) * w, (0.5 + 0.16 * std::sin(4 * std::numbers::pi * t)) * h, circleRadius,
                     circleLineWidth, circleColour};

    // Unsigned arithmetic wraps by definition; signed overflow would be undefined.
    std::uint64_t seed = static_cast<std::uint64_t>(frameIndex) * noiseMultiplier + noiseIncrement;
    for (auto& square : layout.noise) {
        square = noiseSquare(seed, w, h);
        // Every square of a frame steps the seed by the same amount, so the squares differ from
        // each other while the whole walk stays fixed by the frame index.
        seed += noiseStep;
    }
    return layout;
}

} // namespace VideoCore
