#pragma once

#include "VideoCore/Platform/Media/AffineTransform.h"

#include <cstdint>

namespace VideoCore {

// How a reader composes the frames of a video track: the layer transform that turns the stored
// picture upright and stretches it over the render size, and the frame rate. Every composed frame
// is BT.709, limited range, 4:2:0; high-dynamic-range pictures are tone-mapped down.
struct VideoCompositionSettings {
    std::int64_t renderWidth;
    std::int64_t renderHeight;
    int frameRate; // frames per second: one frame each 1/frameRate seconds
    AffineTransform transform;
};

} // namespace VideoCore
