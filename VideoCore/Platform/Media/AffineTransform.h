#pragma once

#include "VideoCore/Platform/Media/Size.h"

#include <array>

namespace VideoCore {

// A 2-D affine transform in the row-vector convention of video display matrices:
// (x, y) -> (a·x + c·y + tx, b·x + d·y + ty).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() noexcept { return {}; }

    std::array<double, 2> apply(double x, double y) const noexcept {
        return {a * x + c * y + tx, b * x + d * y + ty};
    }

    // The size of the smallest upright rectangle holding the rectangle (0, 0, size) after the
    // transform: a quarter turn swaps width and height.
    Size transformedSize(Size size) const noexcept;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace VideoCore
