/*
 * Holds a PopplerPage reference and draws the page with cairo onto a PdfBitmap's surface, on
 * white, stretched to the bitmap's size.
 */
#include "VideoCore/Platform/PdfPage.h"

#include "VideoCore/Platform/PdfBitmap.h"

#include <poppler.h>

#include <algorithm>

namespace VideoCore {

namespace {
struct CairoDestroy {
    void operator()(cairo_t* context) const noexcept { cairo_destroy(context); }
};
} // namespace

void PdfPage::Unref::operator()(PopplerPage* page) const noexcept { g_object_unref(page); }

PdfPage::~PdfPage() = default;
PdfPage::PdfPage(PdfPage&&) noexcept = default;
PdfPage& PdfPage::operator=(PdfPage&&) noexcept = default;

PdfPage::Size PdfPage::displayedSize() const noexcept {
    Size size{0, 0};
    poppler_page_get_size(page_.get(), &size.width, &size.height);
    return size;
}

bool PdfPage::render(PdfBitmap& bitmap) const {
    std::unique_ptr<cairo_t, CairoDestroy> context(cairo_create(bitmap.surface()));
    cairo_set_source_rgb(context.get(), 1, 1, 1);
    cairo_paint(context.get());

    Size box = displayedSize();
    // Points are mapped to pixels on each axis: a 612 x 792 page in a 306 x 396 bitmap scales by
    // 0.5 both ways. Taking max with 1.0 avoids dividing by a zero-sized box.
    cairo_scale(context.get(), bitmap.width() / std::max(box.width, 1.0), bitmap.height() / std::max(box.height, 1.0));
    poppler_page_render(page_.get(), context.get());

    bool drawn = cairo_status(context.get()) == CAIRO_STATUS_SUCCESS;
    // The context is destroyed before the flush, so the surface status read afterwards covers the
    // finished drawing.
    context.reset();
    cairo_surface_flush(bitmap.surface());
    return drawn && cairo_surface_status(bitmap.surface()) == CAIRO_STATUS_SUCCESS;
}

} // namespace VideoCore
