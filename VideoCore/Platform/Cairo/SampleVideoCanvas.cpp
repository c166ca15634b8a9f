/*
 * Draws sample-movie frames with cairo into a single ARGB32 image surface: the constructor makes
 * the surface and its context and flips the y axis once, draw paints a layout's shapes in order,
 * and pixels and stride expose the finished image.
 */
#include "VideoCore/Platform/Cairo/SampleVideoCanvas.h"

#include "VideoCore/Platform/PlatformError.h"

#include <cairo.h>

#include <numbers>

namespace VideoCore {

void SampleVideoCanvas::SurfaceDeleter::operator()(cairo_surface_t* surface) const noexcept {
    cairo_surface_destroy(surface);
}

void SampleVideoCanvas::ContextDeleter::operator()(cairo_t* context) const noexcept { cairo_destroy(context); }

namespace {

void setColour(cairo_t* context, const SampleFrameLayout::Colour& colour) {
    cairo_set_source_rgba(context, colour.red, colour.green, colour.blue, colour.alpha);
}

void fill(cairo_t* context, const SampleFrameLayout::FilledRect& fill) {
    setColour(context, fill.colour);
    cairo_rectangle(context, fill.rect.x, fill.rect.y, fill.rect.width, fill.rect.height);
    cairo_fill(context);
}

PlatformError cairoError(cairo_status_t status) {
    // cairo's status text becomes the message and its status number the code.
    return PlatformError(cairo_status_to_string(status), "cairo", static_cast<int>(status));
}

} // namespace

SampleVideoCanvas::SampleVideoCanvas(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
    // cairo reports a failed creation through the object's status rather than a null pointer, so
    // each is checked.
    if (auto status = cairo_surface_status(surface_.get()); status != CAIRO_STATUS_SUCCESS) throw cairoError(status);
    context_.reset(cairo_create(surface_.get()));
    if (auto status = cairo_status(context_.get()); status != CAIRO_STATUS_SUCCESS) throw cairoError(status);
    // y grows upwards from the bottom edge, as the layout is given.
    cairo_translate(context_.get(), 0, height);
    cairo_scale(context_.get(), 1, -1);
}

void SampleVideoCanvas::draw(const SampleFrameLayout& layout) {
    cairo_t* context = context_.get();
    fill(context, layout.background);
    for (const auto& bar : layout.bars) fill(context, bar);

    const auto& circle = layout.circle;
    setColour(context, circle.colour);
    cairo_set_line_width(context, circle.lineWidth);
    // The new sub-path keeps the arc from being joined by a line to an earlier current point.
    cairo_new_sub_path(context);
    cairo_arc(context, circle.centreX, circle.centreY, circle.radius, 0, 2 * std::numbers::pi);
    cairo_stroke(context);

    // Noise is filled last, so it lies over the bars and the circle.
    for (const auto& square : layout.noise) fill(context, square.fill);
    // Flushing completes pending drawing, so pixels() reads the whole frame.
    cairo_surface_flush(surface_.get());
}

const std::uint8_t* SampleVideoCanvas::pixels() const { return cairo_image_surface_get_data(surface_.get()); }

int SampleVideoCanvas::stride() const { return cairo_image_surface_get_stride(surface_.get()); }

} // namespace VideoCore
