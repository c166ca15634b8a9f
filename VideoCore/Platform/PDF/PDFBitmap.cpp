/*
 * Owns a cairo RGB24 image surface, allocated by cairo or laid over caller memory, and checks it
 * right after creation, because cairo reports a failed surface through its status rather than a
 * null pointer; the moves hand the one surface over, and the destructor releases it.
 */
#include "VideoCore/Platform/PDF/PDFBitmap.h"

#include "VideoCore/Platform/PlatformError.h"

#include <cairo.h>

namespace VideoCore {

void PDFBitmap::Destroy::operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }

namespace {

void checkSurface(cairo_surface_t* surface) {
    cairo_status_t status = cairo_surface_status(surface);
    // Turns a surface in an error state into a PlatformError carrying cairo's text and status
    // code.
    if (status != CAIRO_STATUS_SUCCESS) throw PlatformError(cairo_status_to_string(status), "cairo", status);
}

} // namespace

PDFBitmap::PDFBitmap(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), width_(width), height_(height) {
    checkSurface(surface_.get());
}

PDFBitmap::PDFBitmap(unsigned char* pixels, int width, int height)
    : surface_(cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, width, height,
                                                   cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width))),
      width_(width), height_(height) {
    checkSurface(surface_.get());
}

PDFBitmap::~PDFBitmap() = default;
PDFBitmap::PDFBitmap(PDFBitmap&&) noexcept = default;
PDFBitmap& PDFBitmap::operator=(PDFBitmap&&) noexcept = default;

// Read from the surface itself, so the row length is whatever cairo chose.
int PDFBitmap::bytesPerRow() const noexcept { return cairo_image_surface_get_stride(surface_.get()); }

const unsigned char* PDFBitmap::pixels() const noexcept { return cairo_image_surface_get_data(surface_.get()); }

} // namespace VideoCore
