#pragma once

#include "VideoCore/Platform/Media/AffineTransform.h"

#include <cstdint>
#include <vector>

namespace VideoCore {

// A small decoded picture in memory: `height` rows of `width` pixels from the top, rows packed,
// each pixel four bytes R, G, B, A with straight (not premultiplied) alpha, in sRGB.
struct RGBAImage {
    static constexpr int bytesPerPixel = 4;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    // An image of the given size whose pixels are all zero.
    RGBAImage(int width, int height);
    RGBAImage() = default;

    int bytesPerRow() const noexcept { return width * bytesPerPixel; }
};

// The side lengths of a `width` x `height` picture shrunk so that its longer side is at most
// `maxPixelSize`, with the aspect ratio kept (each side rounded, at least 1); never enlarged.
struct PixelSize {
    int width;
    int height;
};
PixelSize fittedPixelSize(double width, double height, int maxPixelSize);

// `image` as a display matrix shows it: turned by quarter turns and mirrored where the transform
// sends its axes (a scale or translation in the transform is ignored). The identity hands the
// image back as it is.
RGBAImage turnedAsDisplayed(RGBAImage image, const AffineTransform& transform);

} // namespace VideoCore
