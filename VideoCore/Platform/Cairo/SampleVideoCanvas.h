#pragma once

#include "VideoCore/Models/SampleFrameLayout.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace VideoCore {

// One cairo ARGB32 picture that every frame of a sample movie is drawn into in turn. The layout's
// bottom-left origin is mapped onto cairo's top-left one once, when the canvas is made.
class SampleVideoCanvas {
public:
    // Throws PlatformError when cairo cannot make a picture of that size.
    SampleVideoCanvas(int width, int height);

    void draw(const SampleFrameLayout& layout);

    // The pixels after the last draw: native-endian premultiplied ARGB words, `stride()` bytes a row.
    const std::uint8_t* pixels() const;
    int stride() const;

private:
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
    };
    struct ContextDeleter {
        void operator()(cairo_t* context) const noexcept { cairo_destroy(context); }
    };

    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface_;
    std::unique_ptr<cairo_t, ContextDeleter> context_;
};

} // namespace VideoCore
