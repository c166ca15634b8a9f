/*
 * Renders a page onto white at a size whose longer side is maxPixelSize, then repacks the bitmap's
 * 32-bit pixel words into an opaque RGBA image. renderPageThumbnail picks the size, draws through
 * PDFPage::render and hands the result to rgbaFrom. Any failure gives nothing.
 */
#include "VideoCore/Platform/PDF/PDFPageThumbnail.h"

#include "VideoCore/Platform/PDF/PDFBitmap.h"
#include "VideoCore/Platform/PlatformError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace VideoCore {

namespace {

// The bitmap's native-endian 0x00RRGGBB words as opaque RGBA bytes.
RGBAImage rgbaFrom(const PDFBitmap& bitmap) {
    RGBAImage image(bitmap.width(), bitmap.height());
    std::uint8_t* to = image.pixels.data();
    for (int y = 0; y < bitmap.height(); ++y) {
        // Rows are stepped by bytesPerRow rather than width times four, so any padding at a row's
        // end is skipped.
        const unsigned char* row = bitmap.pixels() + std::size_t(y) * bitmap.bytesPerRow();
        for (int x = 0; x < bitmap.width(); ++x, to += RGBAImage::bytesPerPixel) {
            std::uint32_t word;
            // memcpy reads the word without assuming the row is aligned for uint32_t.
            std::memcpy(&word, row + std::size_t(x) * sizeof word, sizeof word);
            to[0] = static_cast<std::uint8_t>(word >> 16);
            to[1] = static_cast<std::uint8_t>(word >> 8);
            to[2] = static_cast<std::uint8_t>(word);
            to[3] = 0xFF;
        }
    }
    return image;
}

} // namespace

std::optional<RGBAImage> renderPageThumbnail(const PDFPage& page, int maxPixelSize) {
    PDFPage::Size box = page.displayedSize();
    // The negated test also rejects NaN sizes, not just zero or negative ones.
    if (!(box.width > 0 && box.height > 0) || maxPixelSize < 1) return std::nullopt;
    // Example: a 612 x 792 point page with maxPixelSize 256 gives scale 256/792, about 0.323, so
    // 197.8 x 256 goes to fittedPixelSize.
    double scale = maxPixelSize / std::max(box.width, box.height);
    PixelSize size = fittedPixelSize(box.width * scale, box.height * scale, maxPixelSize);
    try {
        PDFBitmap bitmap(size.width, size.height);
        if (!page.render(bitmap)) return std::nullopt;
        return rgbaFrom(bitmap);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
}

} // namespace VideoCore
