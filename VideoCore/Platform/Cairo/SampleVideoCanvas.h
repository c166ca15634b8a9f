#pragma once

#include "VideoCore/Platform/Media/SampleFramePainter.h"

#include <cstdint>
#include <memory>

// cairo's own structs, so that the drawing library's header stays inside this folder.
struct _cairo_surface;
struct _cairo;

namespace VideoCore {

// One cairo ARGB32 picture that every frame of a sample movie is drawn into in turn. The layout's
// bottom-left origin is mapped onto cairo's top-left one once, when the canvas is made.
class SampleVideoCanvas final : public SampleFramePainter {
public:
    // Throws PlatformError when cairo cannot make a picture of that size.
    SampleVideoCanvas(int width, int height);

    void draw(const SampleFrameLayout& layout) override;

    const std::uint8_t* pixels() const override;
    int stride() const override;

private:
    struct SurfaceDeleter {
        void operator()(_cairo_surface* surface) const noexcept;
    };
    struct ContextDeleter {
        void operator()(_cairo* context) const noexcept;
    };

    std::unique_ptr<_cairo_surface, SurfaceDeleter> surface_;
    std::unique_ptr<_cairo, ContextDeleter> context_;
};

} // namespace VideoCore
