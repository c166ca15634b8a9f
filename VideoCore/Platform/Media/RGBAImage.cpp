#include "VideoCore/Platform/Media/RGBAImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VideoCore {

namespace {

int roundedSide(double side) {
    // A NaN or an absurd side never reaches the integer conversion.
    if (!(side >= 1)) return 1;
    return static_cast<int>(std::min(std::round(side), 1e9));
}

} // namespace

RGBAImage::RGBAImage(int width, int height)
    : width(width), height(height), pixels(std::size_t(width) * std::size_t(height) * bytesPerPixel) {}

PixelSize fittedPixelSize(double width, double height, int maxPixelSize) {
    double longer = std::max(width, height);
    double scale = longer > maxPixelSize ? maxPixelSize / longer : 1.0;
    return {roundedSide(width * scale), roundedSide(height * scale)};
}

RGBAImage turnedAsDisplayed(RGBAImage image, const AffineTransform& transform) {
    // Only the axis-aligned part counts: the larger pair of coefficients says whether the axes
    // swap, the signs of that pair whether each one is mirrored.
    bool swapsAxes = std::fabs(transform.b) + std::fabs(transform.c) > std::fabs(transform.a) + std::fabs(transform.d);
    auto direction = [](double coefficient) { return coefficient < 0 ? -1 : 1; };
    int a = swapsAxes ? 0 : direction(transform.a);
    int d = swapsAxes ? 0 : direction(transform.d);
    int b = swapsAxes ? direction(transform.b) : 0;
    int c = swapsAxes ? direction(transform.c) : 0;
    if (a == 1 && d == 1) return image;

    RGBAImage turned = swapsAxes ? RGBAImage(image.height, image.width) : RGBAImage(image.width, image.height);
    // A stored pixel (x, y) lands at (a·x + c·y, b·x + d·y), moved back into the picture.
    int originX = (a < 0 ? image.width - 1 : 0) + (c < 0 ? image.height - 1 : 0);
    int originY = (b < 0 ? image.width - 1 : 0) + (d < 0 ? image.height - 1 : 0);
    const std::uint8_t* from = image.pixels.data();
    std::uint8_t* to = turned.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            int toX = a * x + c * y + originX;
            int toY = b * x + d * y + originY;
            std::memcpy(to + (std::size_t(toY) * turned.width + toX) * RGBAImage::bytesPerPixel,
                        from + (std::size_t(y) * image.width + x) * RGBAImage::bytesPerPixel, RGBAImage::bytesPerPixel);
        }
    }
    return turned;
}

} // namespace VideoCore
