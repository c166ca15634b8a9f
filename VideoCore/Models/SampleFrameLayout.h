#pragma once

#include <array>
#include <cstdint>

namespace VideoCore {

// Everything one frame of the sample movie shows, as plain geometry: coordinates in pixels with
// the origin at the bottom-left corner and y growing upwards, colours as straight (not
// premultiplied) RGB with an alpha, painted in declaration order with normal blending.
struct SampleFrameLayout {
    struct Colour {
        double red = 0, green = 0, blue = 0, alpha = 1;
    };
    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;
    };
    struct FilledRect {
        Rect rect;
        Colour colour;
    };
    struct StrokedCircle {
        double centreX = 0, centreY = 0, radius = 0, lineWidth = 0;
        Colour colour;
    };
    // A grey square placed from one pseudo-random value of the frame.
    struct NoiseSquare {
        int value = 0; // 0 to 9999
        int column = 0; // value mod 97
        int row = 0; // (value div 97) mod 89
        FilledRect fill;
    };

    static constexpr int barCount = 14;
    static constexpr int noiseSquareCount = 36;

    FilledRect background;
    std::array<FilledRect, barCount> bars;
    StrokedCircle circle;
    std::array<NoiseSquare, noiseSquareCount> noise;

    // The layout of frame `frameIndex` of a movie of `totalFrames` frames at `width` x `height`.
    // The animation runs from t = 0 at the first frame towards t = 1 at the last.
    static SampleFrameLayout make(std::int64_t frameIndex, std::int64_t totalFrames, int width, int height);
};

} // namespace VideoCore
