/*
 * Renders a poppler page into a PDFBitmap through a cairo context: the bitmap is painted white,
 * scaled so the page's size in points fills its pixels, and drawn on. The result tells whether
 * both the context and the surface stayed free of errors.
 */
#include "VideoCore/Platform/PDF/PDFPage.h"

#include "VideoCore/Platform/PDF/PDFBitmap.h"

#include <poppler.h>

#include <algorithm>

namespace VideoCore {

namespace {
struct CairoDestroy {
    void operator()(cairo_t* context) const noexcept { cairo_destroy(context); }
};
} // namespace

void PDFPage::Unref::operator()(PopplerPage* page) const noexcept { g_object_unref(page); }

PDFPage::~PDFPage() = default;
PDFPage::PDFPage(PDFPage&&) noexcept = default;
PDFPage& PDFPage::operator=(PDFPage&&) noexcept = default;

PDFPage::Size PDFPage::displayedSize() const noexcept {
    Size size{0, 0};
    poppler_page_get_size(page_.get(), &size.width, &size.height);
    return size;
}

bool PDFPage::render(PDFBitmap& bitmap) const {
    std::unique_ptr<cairo_t, CairoDestroy> context(cairo_create(bitmap.surface()));
    // The opaque RGB24 bitmap starts as white paper, so areas the page leaves unpainted show
    // white.
    cairo_set_source_rgb(context.get(), 1, 1, 1);
    cairo_paint(context.get());

    Size box = displayedSize();
    // The max with 1 keeps a zero-sized page from dividing by zero; a 612 × 792 point page in a
    // 1224 × 1584 bitmap scales by 2.
    cairo_scale(context.get(), bitmap.width() / std::max(box.width, 1.0), bitmap.height() / std::max(box.height, 1.0));
    poppler_page_render(page_.get(), context.get());

    bool drawn = cairo_status(context.get()) == CAIRO_STATUS_SUCCESS;
    // The context is destroyed and the surface flushed before its status is read, so all drawing
    // has reached the pixels.
    context.reset();
    cairo_surface_flush(bitmap.surface());
    return drawn && cairo_surface_status(bitmap.surface()) == CAIRO_STATUS_SUCCESS;
}

} // namespace VideoCore
