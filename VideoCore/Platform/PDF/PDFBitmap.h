#pragma once

#include <memory>

struct _cairo_surface;

namespace VideoCore {

// An opaque RGB bitmap (cairo RGB24: native-endian 32-bit words 0x00RRGGBB) that a PDF page is
// drawn into.
class PDFBitmap {
public:
    // Throws PlatformError when the bitmap cannot be allocated.
    PDFBitmap(int width, int height);
    // A bitmap over memory of the caller's, which holds at least cairo's row stride for `width`
    // times `height` bytes and outlives the bitmap (memory shared with the process that draws).
    // Throws PlatformError when cairo refuses the size.
    PDFBitmap(unsigned char* pixels, int width, int height);
    ~PDFBitmap();
    PDFBitmap(PDFBitmap&&) noexcept;
    PDFBitmap& operator=(PDFBitmap&&) noexcept;

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    int bytesPerRow() const noexcept;
    // The pixels as last drawn.
    const unsigned char* pixels() const noexcept;

    _cairo_surface* surface() const noexcept { return surface_.get(); }

private:
    struct Destroy {
        void operator()(_cairo_surface* surface) const noexcept;
    };
    std::unique_ptr<_cairo_surface, Destroy> surface_;
    int width_;
    int height_;
};

} // namespace VideoCore
