#pragma once

#include "VideoCore/Models/SampleFrameLayout.h"

#include <cstdint>

namespace VideoCore {

// One picture that every frame of a sample movie is drawn into in turn, handed to the writer that
// encodes it. The writer needs only the pixels, so the drawing library stays out of the encoder.
class SampleFramePainter {
public:
    virtual ~SampleFramePainter() = default;

    virtual void draw(const SampleFrameLayout& layout) = 0;
    // The pixels after the last draw: native-endian premultiplied ARGB words, `stride()` bytes a row.
    virtual const std::uint8_t* pixels() const = 0;
    virtual int stride() const = 0;
};

} // namespace VideoCore
